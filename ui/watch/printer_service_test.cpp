/*
 * Drives the printer service against a scripted Bluetooth service and a fake core, checking the
 * chosen transport, the slices, the job order and the outcomes. Bluetooth writes stay open until a
 * test calls answer, so the tests can look at the state between two slices. TCP replies come from
 * the fake core and are collected through settle. The fixture owns both the scripted service and
 * the printer service, and each test sets the device settings before it asks for a transport from
 * them.
 */
#include "watch/printer_service.h"

#include <QPromise>

#include "core_bridge/gen/api_functions.h"
#include "watch/watch_test_support.h"

namespace velto::ui::watch::printer_service_test {
namespace {

namespace cb = core_bridge;
using testing::settle;

// A Bluetooth service whose writes the test answers one by one.
class ScriptedBluetooth : public frame::BluetoothPrinting {
 public:
  bool isEnabled() override { return enabled; }
  QVariantList pairedDevices() override {
    ++paired_asks;
    return paired;
  }
  bool isConnected() override { return connected; }
  // Records the address and stores the result as the connection state, so after a success the next
  // job writes without connecting again.
  QFuture<bool> connectTo(const QString& address) override {
    connects << address;
    connected = connect_succeeds;
    return QtFuture::makeReadyFuture(connect_succeeds);
  }
  // Returns an unfinished future and parks its promise; the job stands still until answer is
  // called.
  QFuture<bool> write(const QByteArray& bytes) override {
    writes.push_back(bytes);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    pending.push_back(promise);
    return promise->future();
  }
  void disconnectPrinter() override { ++disconnects; }
  // Answers the oldest write that is not answered yet.
  void answer(bool written) {
    // The promise is taken out of the list before it is finished, because finishing it can start
    // the next write, which appends to the same list. At least one write must be pending.
    auto promise = pending.front();
    pending.erase(pending.begin());
    promise->addResult(written);
    promise->finish();
  }

  bool enabled = true, connected = false, connect_succeeds = true;
  QVariantList paired;
  int paired_asks = 0, disconnects = 0;
  QStringList connects;
  std::vector<QByteArray> writes;
  std::vector<std::shared_ptr<QPromise<bool>>> pending;
};

// Sets just the four printer settings and leaves the rest of the view at its defaults; nullopt
// stands for an absent setting.
cb::DeviceConfigView printer(std::optional<QString> transport, std::optional<QString> host, std::optional<quint16> port,
                             std::optional<QString> bt_address) {
  cb::DeviceConfigView c;
  c.printer_transport = std::move(transport);
  c.printer_host = std::move(host);
  c.printer_port = port;
  c.printer_bt_address = std::move(bt_address);
  return c;
}

class WatchPrinter : public testing::WatchTest {
 protected:
  void configure(const cb::DeviceConfigView& c) { fake.reply_to(core_bridge::fn::device_config, testing::ok_reply(c)); }
  // Lets outstanding callbacks run, then gives nullopt for a job that is still open. Without that
  // check result() would block on the unfinished future.
  std::optional<PrintOutcome> outcome(const QFuture<PrintOutcome>& f) {
    settle();
    if (!f.isFinished()) return std::nullopt;
    return f.result();
  }
  // Declared before the service, which takes a reference to it, and therefore destroyed after it.
  ScriptedBluetooth bluetooth;
  PrinterService service{core, bluetooth};
};

TEST_F(WatchPrinter, TheTransportComesFromTheDeviceSettingsOfEachJob) {
  struct Case {
    cb::DeviceConfigView config;
    QString transport;  // "tcp host:port", "bluetooth address" or "none"
  };
  // Covers trimming, the default port, and a blank host or address. The third case has a usable
  // host beside a blank Bluetooth address and still expects none: there is no fallback to TCP.
  const Case cases[] = {
      {printer(std::nullopt, "  192.168.1.50 ", std::nullopt, std::nullopt), "tcp 192.168.1.50:9100"},
      {printer("lan", "printer.local", 9101, "AA:BB"), "tcp printer.local:9101"},
      {printer("bluetooth", "192.168.1.50", std::nullopt, "  "), "none"},
      {printer("bluetooth", std::nullopt, std::nullopt, " 00:11:22:33:44:55 "), "bluetooth 00:11:22:33:44:55"},
      {printer("lan", "   ", 9100, std::nullopt), "none"},
  };
  for (const auto& c : cases) {
    configure(c.config);
    auto transport = service.active_transport();
    QString got = QStringLiteral("none");
    // A null transport fails both casts, which leaves "none" in place.
    if (auto* tcp = dynamic_cast<TcpPrinterTransport*>(transport.get())) {
      got = QStringLiteral("tcp %1:%2").arg(tcp->host()).arg(tcp->port());
    } else if (auto* bt = dynamic_cast<BluetoothPrinterTransport*>(transport.get())) {
      got = QStringLiteral("bluetooth ") + bt->address();
    }
    EXPECT_EQ(got, c.transport);
  }
  // Here the host is absent, where the table above had a blank one. The call count proves that
  // no_printer means the core was not asked to send.
  configure(printer("lan", std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(outcome(service.print_bytes("x")), PrintOutcome::no_printer);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::send_to_printer), 0);
}

TEST_F(WatchPrinter, BluetoothBytesGoInAwaitedSlicesOf4096AndARefusalStopsTheJob) {
  configure(printer("bluetooth", std::nullopt, std::nullopt, "00:11"));
  // Long enough for two full slices and a short one: 4096 + 4096 + 1808 = 10000.
  const QByteArray doc(10000, 'r');
  auto job = service.print_bytes(doc);
  // Checked without settle: the connect's answer is ready at once, and the first slice is expected
  // to be out before print_bytes returns.
  EXPECT_EQ(bluetooth.connects, QStringList{"00:11"});
  ASSERT_EQ(bluetooth.writes.size(), 1u);  // the next slice waits for this one
  bluetooth.answer(true);
  ASSERT_EQ(bluetooth.writes.size(), 2u);
  bluetooth.answer(true);
  ASSERT_EQ(bluetooth.writes.size(), 3u);
  bluetooth.answer(true);
  EXPECT_EQ(outcome(job), PrintOutcome::printed);
  EXPECT_EQ(bluetooth.writes[0].size(), 4096);
  EXPECT_EQ(bluetooth.writes[1].size(), 4096);
  EXPECT_EQ(bluetooth.writes[2].size(), 1808);
  // Joined again, the slices must equal the document, which rules out lost, repeated or
  // overlapping bytes that the sizes alone might hide.
  EXPECT_EQ(bluetooth.writes[0] + bluetooth.writes[1] + bluetooth.writes[2], doc);

  // Cleared so that the counts below belong to the second job alone.
  bluetooth.writes.clear();
  auto refused = service.print_bytes(doc);
  EXPECT_TRUE(bluetooth.connects.size() == 1);  // still connected: no second connect
  bluetooth.answer(true);
  // Refuses the second of three slices; the write count must then stay at 2, as the third is not
  // attempted.
  bluetooth.answer(false);
  EXPECT_EQ(outcome(refused), PrintOutcome::failed);
  EXPECT_EQ(bluetooth.writes.size(), 2u);

  // Drops the connection and makes the next connect fail, so this job ends as failed without any
  // write to answer.
  bluetooth.connected = false;
  bluetooth.connect_succeeds = false;
  EXPECT_EQ(outcome(service.print_bytes(doc)), PrintOutcome::failed);
}

// A transport opened earlier keeps its printer: the receipt and the drawer's kick after it go where
// the receipt went, even when the device settings moved between them, in the queue of that printer.
TEST_F(WatchPrinter, BytesThroughAnOpenedTransportReachItsPrinterInItsQueue) {
  configure(printer("bluetooth", std::nullopt, std::nullopt, "00:11"));
  bluetooth.connected = true;
  std::shared_ptr<PrinterTransport> opened = service.active_transport();
  ASSERT_TRUE(opened);
  auto receipt = service.print_through(opened, QByteArray(10, 'r'));
  // From here active_transport would give TCP to 10.0.0.9. The kick still uses the opened
  // transport, so it must go out over Bluetooth behind the receipt.
  configure(printer("lan", "10.0.0.9", std::nullopt, std::nullopt));
  auto kick = service.print_through(opened, QByteArray(5, 'k'));
  ASSERT_EQ(bluetooth.writes.size(), 1u);  // the kick waits for the receipt
  bluetooth.answer(true);
  ASSERT_EQ(bluetooth.writes.size(), 2u);
  bluetooth.answer(true);
  EXPECT_EQ(outcome(receipt), PrintOutcome::printed);
  EXPECT_EQ(outcome(kick), PrintOutcome::printed);
  EXPECT_EQ(bluetooth.writes[1], QByteArray(5, 'k'));
  // Confirms that the changed settings did not send any of the bytes through the core.
  EXPECT_EQ(fake.calls_of(core_bridge::fn::send_to_printer), 0);
  EXPECT_EQ(outcome(service.print_through(nullptr, "x")), PrintOutcome::no_printer);
}

// Two jobs to one Bluetooth printer: the second starts only after the first's last slice.
TEST_F(WatchPrinter, TwoJobsToOneBluetoothPrinterNeverInterleave) {
  configure(printer("bluetooth", std::nullopt, std::nullopt, "00:11"));
  bluetooth.connected = true;
  // 5000 bytes make two slices, 4096 + 904, so the two jobs together make four writes.
  auto first = service.print_bytes(QByteArray(5000, 'a'));
  auto second = service.print_bytes(QByteArray(5000, 'b'));
  while (!bluetooth.pending.empty()) bluetooth.answer(true);
  EXPECT_EQ(outcome(first), PrintOutcome::printed);
  EXPECT_EQ(outcome(second), PrintOutcome::printed);
  ASSERT_EQ(bluetooth.writes.size(), 4u);
  // Takes the first byte of each write as the mark of its job. Interleaved jobs would give "abab"
  // instead of "aabb".
  const QByteArray order =
      QByteArray(1, bluetooth.writes[0][0]) + bluetooth.writes[1][0] + bluetooth.writes[2][0] + bluetooth.writes[3][0];
  EXPECT_EQ(order, "aabb");

  // The mirror image: the first job fails; the second still runs, after it.
  bluetooth.writes.clear();
  auto failing = service.print_bytes(QByteArray(5000, 'c'));
  auto next = service.print_bytes(QByteArray(100, 'd'));
  // Refuses the first slice of the 'c' job. Its second slice is dropped, so the next write, number
  // two, is already the 'd' job.
  bluetooth.answer(false);
  ASSERT_EQ(bluetooth.writes.size(), 2u);
  EXPECT_EQ(bluetooth.writes[1][0], 'd');
  bluetooth.answer(true);
  EXPECT_EQ(outcome(failing), PrintOutcome::failed);
  EXPECT_EQ(outcome(next), PrintOutcome::printed);

  // The service goes with a job waiting its turn: that job fails and nothing of it is sent; the
  // running one ends as its printer says.
  bluetooth.writes.clear();
  // A service of its own, so that it can be destroyed in mid-job while the fixture's service and
  // the Bluetooth object live on.
  auto local = std::make_unique<PrinterService>(core, bluetooth);
  auto running = local->print_bytes(QByteArray(10, 'e'));
  auto waiting = local->print_bytes(QByteArray(10, 'f'));
  local.reset();
  EXPECT_EQ(outcome(waiting), PrintOutcome::failed);
  // Answers the write after its service is gone. The running job still gets its outcome, and the
  // write count of 1 shows that the waiting job was not started by it.
  bluetooth.answer(true);
  EXPECT_EQ(outcome(running), PrintOutcome::printed);
  EXPECT_EQ(bluetooth.writes.size(), 1u);
}

TEST_F(WatchPrinter, ATcpFailureIsFailedWithTheCoresErrorInItsText) {
  configure(printer("lan", "10.0.0.9", 9100, std::nullopt));
  fake.reply_to(core_bridge::fn::send_to_printer, testing::error_reply(cb::VeltoError::transient("printer connect: refused")));
  // Calls the transport directly because PrintOutcome carries no text; the message can be seen
  // only in the transport's own result.
  TcpPrinterTransport tcp(core, "10.0.0.9", 9100);
  auto sent = tcp.send("x");
  settle();
  // Finished is tested first, since result() would wait on an open future; the second half asserts
  // that an error is present.
  ASSERT_TRUE(sent.isFinished() && sent.result());
  EXPECT_EQ(sent.result()->text_form(), "PrinterTransportException: TCP send to 10.0.0.9:9100 failed: " +
                                            cb::VeltoError::transient("printer connect: refused").text_form());
  EXPECT_EQ(outcome(service.print_bytes("x")), PrintOutcome::failed);
}

TEST_F(WatchPrinter, PairedDevicesThatLookLikePrintersElseAllAndNoneWhileBluetoothIsOff) {
  auto device = [](const char* name, const char* address) {
    return QVariantMap{{"name", QString::fromUtf8(name)}, {"address", QString::fromUtf8(address)}};
  };
  // "XP-58 Printer" and "SUNMI V2" match by name. The headphones and the nameless device are left
  // out because at least one device matched.
  bluetooth.paired = {device("Headphones", "01"), device("XP-58 Printer", "02"), device("", "03"),
                      device("SUNMI V2", "04")};
  EXPECT_EQ(service.list_paired_devices(), (std::vector<BtDevice>{{"XP-58 Printer", "02"}, {"SUNMI V2", "04"}}));
  // Without a match the whole list comes back, and the nameless device shows its address "03" as
  // its name.
  bluetooth.paired = {device("Headphones", "01"), device("", "03")};
  EXPECT_EQ(service.list_paired_devices(), (std::vector<BtDevice>{{"Headphones", "01"}, {"03", "03"}}));
  bluetooth.enabled = false;
  // The earlier calls already raised the counter, so the check is that it stays the same, not that
  // it is zero.
  const int asks = bluetooth.paired_asks;
  EXPECT_TRUE(service.list_paired_devices().empty());
  EXPECT_EQ(bluetooth.paired_asks, asks);
}

}  // namespace
}  // namespace velto::ui::watch::printer_service_test
