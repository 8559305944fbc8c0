// The watchers through the real libvelto_core.so: printing reaches a printer stand-in on 127.0.0.1
// through send_to_printer (a refusing printer gives failed with the core's error in the text), and
// the connectivity probes answer as a service on 127.0.0.1 does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "frame/timer_source.h"
#include "watch/connectivity_service.h"
#include "watch/printer_service.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "testing/printer_sink.h"
#endif

namespace velto::ui::watch::watch_real_core_test {
namespace {

namespace cb = core_bridge;

// Runs the core against an HTTP service on this same thread, which can answer only while the
// thread's event loop runs; blocking here without handling events would starve it. Without the
// library path SetUp() skips and the tests below are not compiled.
class WatchRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VELTO_CORE_LIBRARY_PATH
    GTEST_SKIP() << "the core library is not built here";
#else
    // A core left running by an earlier test is stopped and the bridge reset first, so that init()
    // loads the library into a clean state.
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    ASSERT_FALSE(cb::CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)));
    cb::VeltoConfig config;
    // No port is given, so the system picks a free one. Listening therefore has to come before the
    // base URL is built from serverPort().
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    // Every request gets an empty 200 and the connection closed.
    QObject::connect(&service, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = service.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          socket->readAll();
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          // Qt sends what is still buffered before it closes the connection, so the reply just
          // written is not cut off.
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    config.base_url = QStringLiteral("http://127.0.0.1:%1").arg(service.serverPort());
    config.environment = QStringLiteral("test");
    config.db_path = dir.filePath(QStringLiteral("velto.db"));
    config.locale = QStringLiteral("en");
    auto made = cb::testing::wait(cb::VeltoCore::start(config));
    ASSERT_TRUE(made && made->ok());
    core = cb::VeltoCore::current();
#endif
  }
  void TearDown() override {
    // The fixture's handle is released before the core is stopped and the bridge is reset.
    core.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
  // Sets the terminal's network printer in the core's device settings.
  void use_printer(int port) {
    // The address carries a space on either side, while the failure text expected further down
    // names it without them, so the tests also cover the trimming.
    auto set = cb::testing::wait(
        cb::api::set_device_printer(core, QStringLiteral(" 127.0.0.1 "), static_cast<quint16>(port), std::nullopt));
    ASSERT_TRUE(set && set->ok());
  }

  QTcpServer service;  // the cloud service's stand-in
  QTemporaryDir dir;
  cb::CoreHandle core;
  frame::BluetoothPrinting bluetooth;
};

#ifdef VELTO_CORE_LIBRARY_PATH
TEST_F(WatchRealCore, ThePrinterGetsTheSameBytes) {
  velto::testing::PrinterSink sink;
  use_printer(sink.port());
  QByteArray doc;
  // Only the low byte of i * 7 is kept. As 7 is odd, any 256 bytes in a row hold every byte value
  // once, zero and line breaks included, so a transfer that treated the document as text or
  // stopped at a zero would be noticed.
  for (int i = 0; i < 20000; ++i) doc.append(static_cast<char>(i * 7));
  PrinterService service(core, bluetooth);
  auto outcome = cb::testing::wait(service.print_bytes(doc));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, PrintOutcome::printed);
  // The sink's data is read only after the connection has closed; earlier, part of the 20000 bytes
  // could still be on the way.
  ASSERT_TRUE(sink.wait_for_closed(1));
  ASSERT_EQ(sink.received().size(), 1u);
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[0]), doc);
}

TEST_F(WatchRealCore, ARefusingPrinterIsFailedWithTheCoresText) {
  // The sink does not listen but still has a port number, which makes connections to it fail. The
  // failure is checked twice: on the transport, where its text is visible, and through
  // print_bytes(), which reduces it to an outcome.
  velto::testing::PrinterSink sink(velto::testing::PrinterSink::Options{.listening = false});
  use_printer(sink.port());
  PrinterService service(core, bluetooth);
  auto transport = service.active_transport();
  ASSERT_TRUE(transport);
  auto sent = cb::testing::wait(transport->send("x"));
  // Two layers are checked: the outer one says that the send finished within the wait, the inner
  // one that it reported an error.
  ASSERT_TRUE(sent && *sent);
  const QString prefix =
      QStringLiteral("PrinterTransportException: TCP send to 127.0.0.1:%1 failed: ").arg(sink.port());
  EXPECT_TRUE((*sent)->text_form().startsWith(prefix)) << (*sent)->text_form().toStdString();
  // Only the prefix is fixed. Something must follow it, but the wording of that part is left open.
  EXPECT_GT((*sent)->text_form().size(), prefix.size());
  auto outcome = cb::testing::wait(service.print_bytes("x"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, PrintOutcome::failed);
  EXPECT_TRUE(sink.received().empty());

  // A host that is no address is refused by the core before any name is looked up.
  TcpPrinterTransport odd(core, QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627 Ana"), 9100);
  auto refused = cb::testing::wait(odd.send("x"));
  ASSERT_TRUE(refused && *refused);
  EXPECT_TRUE((*refused)->message.contains(QStringLiteral("not a printer address"))) << (*refused)->message.toStdString();
}

// Both probe calls are made while the service still answers; closing it afterwards gives the same
// core an unreachable service for the ConnectivityService part.
TEST_F(WatchRealCore, ProbesAnswerAsTheServiceDoesAndAnOfflineTerminalIsProbedAgainIn20s) {
  auto probe = cb::testing::wait(cb::api::probe_connectivity(core));
  auto refresh = cb::testing::wait(cb::api::refresh_connectivity(core));
  ASSERT_TRUE(probe && probe->ok() && refresh && refresh->ok());
  EXPECT_TRUE(probe->value());
  EXPECT_TRUE(refresh->value());

  service.close();  // the port now refuses
  // This clock is never advanced, so the follow-up probe stays pending and its due time can be
  // compared exactly with 20000 ms.
  frame::ManualTimerSource timers;
  frame::Connectivity system;
  int probed = 0;
  ConnectivityService watch(timers, core, system, ConnectivityService::Actions{{}, [&] { ++probed; }, {}});
  watch.start();
  // The probe itself runs in the core in real time, which the manual timers do not drive. The loop
  // therefore handles events until checking() turns false, and gives up after 30 s rather than
  // hang.
  QElapsedTimer waited;
  waited.start();
  while (watch.checking() && waited.elapsed() < 30000) ::velto::ui::core_bridge::testing::wait_for_events(20);
  EXPECT_FALSE(watch.checking());
  EXPECT_FALSE(watch.online());
  // The single call shows that the action ran for the first check alone; the scheduled probe has
  // not fired.
  EXPECT_EQ(probed, 1);
  EXPECT_TRUE(watch.probe_scheduled());
  EXPECT_EQ(timers.next_due_in_ms(), 20000);
}
#endif

}  // namespace
}  // namespace velto::ui::watch::watch_real_core_test
