// Printing through the real libvelto_core.so: the bytes reach a printer stand-in on 127.0.0.1
// through send_to_printer, and a printer that refuses the connection gives failed with the
// core's error in the transport's text.
#include "watch/printer_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "testing/printer_sink.h"
#endif

namespace velto::ui::watch {
namespace {

namespace cb = core_bridge;

// Gives each test a freshly started core with its database in a temporary directory. The bridge
// and the core are process-wide, so both SetUp and TearDown reset them.
class WatchPrinterRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VELTO_CORE_LIBRARY_PATH
    GTEST_SKIP() << "the core library is not built here";
#else
    // Clears whatever an earlier test in this process left running before the library is loaded
    // again.
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
    // A result that tests true means failure here, hence ASSERT_FALSE.
    ASSERT_FALSE(cb::CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)));
    cb::VeltoConfig config;
    config.base_url = QStringLiteral("http://127.0.0.1:9");
    config.environment = QStringLiteral("test");
    config.db_path = dir.filePath(QStringLiteral("velto.db"));
    config.locale = QStringLiteral("en");
    auto made = cb::testing::wait(cb::VeltoCore::start(config));
    ASSERT_TRUE(made && made->ok());
    core = cb::VeltoCore::current();
#endif
  }
  void TearDown() override {
    // This fixture's handle is let go before the core is stopped.
    core.reset();
    cb::VeltoCore::stop();
    cb::CoreBridge::instance().reset_for_testing();
  }
  // Sets the terminal's network printer in the core's device settings.
  void use_printer(int port) {
    // The spaces around the address are deliberate: the error text expected below shows it without
    // them.
    auto set = cb::testing::wait(cb::api::set_device_printer(core, QStringLiteral(" 127.0.0.1 "),
                                                             static_cast<quint16>(port), std::nullopt));
    ASSERT_TRUE(set && set->ok());
  }

  QTemporaryDir dir;
  cb::CoreHandle core;
  frame::BluetoothPrinting bluetooth;
};

#ifdef VELTO_CORE_LIBRARY_PATH
TEST_F(WatchPrinterRealCore, ThePrinterGetsTheSameBytes) {
  velto::testing::PrinterSink sink;
  use_printer(sink.port());
  QByteArray doc;
  // Since 7 is odd, i * 7 runs through all 256 byte values every 256 steps, so zero and control
  // bytes are covered too.
  for (int i = 0; i < 20000; ++i) doc.append(static_cast<char>(i * 7));
  PrinterService service(core, bluetooth);
  auto outcome = cb::testing::wait(service.print_bytes(doc));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, PrintOutcome::printed);
  // Waits for the connection to close, so the comparison sees the complete document.
  ASSERT_TRUE(sink.wait_for_closed(1));
  ASSERT_EQ(sink.received().size(), 1u);
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[0]), doc);
}

TEST_F(WatchPrinterRealCore, ARefusingPrinterIsFailedWithTheCoresText) {
  velto::testing::PrinterSink sink(velto::testing::PrinterSink::Options{.listening = false});
  use_printer(sink.port());
  PrinterService service(core, bluetooth);
  auto transport = service.active_transport();
  ASSERT_TRUE(transport);
  auto sent = cb::testing::wait(transport->send("x"));
  // The outer value says that the wait ended with an answer, the inner one that the answer is an
  // error; an empty inner value would mean the send succeeded.
  ASSERT_TRUE(sent && *sent);
  const QString prefix = QStringLiteral("PrinterTransportException: TCP send to 127.0.0.1:%1 failed: ").arg(sink.port());
  EXPECT_TRUE((*sent)->text_form().startsWith(prefix)) << (*sent)->text_form().toStdString();
  // Some text must follow the prefix, namely the core's own reason.
  EXPECT_GT((*sent)->text_form().size(), prefix.size());
  auto outcome = cb::testing::wait(service.print_bytes("x"));
  ASSERT_TRUE(outcome);
  // The same refusal, seen through print_bytes, becomes an outcome without the text.
  EXPECT_EQ(*outcome, PrintOutcome::failed);
  EXPECT_TRUE(sink.received().empty());
}
#endif

}  // namespace
}  // namespace velto::ui::watch
