// The settings notifier on the scripted core and a manual clock: the printer address rule, writes
// that fail and keystrokes answered late, the test print and the one sign-out.
#include "settings/settings_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "scripted_core.h"

namespace velto::ui::settings {
namespace settings_state_test {

using core_bridge::DeviceConfigView;
using core_bridge::VeltoError;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

TEST(PrinterAddressTest, SplitsAtTheLastColonAndRefusesPortsOutOfRange) {
  struct Case {
    const char* text;
    // nullopt means the text is refused. That differs from an address with no host, which is what
    // a blank field gives and is accepted.
    std::optional<PrinterAddress> want;
  };
  // A null `host` becomes an absent host, not an empty string: an optional holding an empty
  // QString does not compare equal to nullopt, so ":9101" and blank text must leave the host
  // unset.
  const auto at = [](const char* host, quint16 port) {
    return std::optional<PrinterAddress>(PrinterAddress{host ? std::optional<QString>(QString::fromUtf8(host)) : std::nullopt, port});
  };
  const Case cases[] = {
      {"10.0.0.5", at("10.0.0.5", 9100)},
      {"  10.0.0.5:9101 ", at("10.0.0.5", 9101)},
      {":9101", at(nullptr, 9101)},
      {"10.0.0.5:abc", at("10.0.0.5", 9100)},
      {"a:b:9101", at("a:b", 9101)},
      {"   ", at(nullptr, 9100)},
      {"10.0.0.5:70000", std::nullopt},
      {"10.0.0.5:0", std::nullopt},
      {"10.0.0.5:-1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_printer_address(QString::fromUtf8(c.text)), c.want);
  }
}

// One configuration is built up step by step, so each check depends on the fields set above it. An
// unset port and an explicit 9100 must read the same in the field; 9101 must be spelled out, or
// typing the shown text back would change the port to 9100.
TEST(PrinterAddressTest, TheFieldShowsThePortOnlyWhenItIsNotTheDefault) {
  DeviceConfigView config;
  EXPECT_EQ(printer_address_of(config), QString());
  // The spaces belong to the stored value: the shown text is trimmed even when the configuration
  // is not.
  config.printer_host = QStringLiteral(" 10.0.0.5 ");
  EXPECT_EQ(printer_address_of(config), QStringLiteral("10.0.0.5"));
  config.printer_port = 9100;
  EXPECT_EQ(printer_address_of(config), QStringLiteral("10.0.0.5"));
  config.printer_port = 9101;
  EXPECT_EQ(printer_address_of(config), QStringLiteral("10.0.0.5:9101"));
}

// An unset transport counts as the LAN one. The last row also carries a LAN host, to show that a
// Bluetooth printer with a blank address does not fall back to it.
TEST(PrinterBoundTest, ABlankAddressOrHostIsNoPrinter) {
  struct Case {
    const char* name;
    std::optional<QString> transport, host, bt;
    bool bound;
    // The paper width follows the transport, not whether a printer is bound: a blank Bluetooth
    // address still gives 384 and a blank LAN host 576.
    quint32 dots;
  };
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, false, 576},
      {"a LAN host", std::nullopt, QStringLiteral("10.0.0.5"), std::nullopt, true, 576},
      {"a blank LAN host", QStringLiteral("lan"), QStringLiteral("  "), std::nullopt, false, 576},
      {"a Bluetooth address", QStringLiteral("bluetooth"), std::nullopt, QStringLiteral("AA:BB"), true, 384},
      {"a blank Bluetooth address", QStringLiteral("bluetooth"), QStringLiteral("10.0.0.5"), QStringLiteral(" "), false, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceConfigView config;
    config.printer_transport = c.transport;
    config.printer_host = c.host;
    config.printer_bt_address = c.bt;
    EXPECT_EQ(printer_bound(config), c.bound);
    EXPECT_EQ(effective_paper_dots(config), c.dots);
  }
}

// googletest builds a new fixture object for each test, so the scripted core, its call log, the
// timers and the configuration start fresh. The core and the bridge belong to the process and do
// not, which is why both SetUp and TearDown stop and reset them. The notifiers are locals of the
// test bodies, so they are gone before TearDown runs and before the members they point to are
// destroyed.
class SettingsNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with an
    // invalid handle.
    ASSERT_TRUE(core.valid());
    // The defaults are an empty configuration and nobody signed in. A test that fills in `config`
    // calls answer() again before it relies on the new values.
    scripted.answer(fn::device_config, config);
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>{});
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // An answer may queue further work, such as the next write or a re-read, so one turn of the
  // event loop is not enough. This passes no time on the manual timers; a test does that with
  // timers.advance().
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // The notifier gets bare pointers to the fixture's shared state and timers, so it must not
  // outlive the fixture. Its clock is fixed at 09:30 UTC on 1 March 2026, whatever the day of the
  // run.
  std::unique_ptr<SettingsNotifier> make() {
    auto n = std::make_unique<SettingsNotifier>(core, &shared, &timers,
                                                [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); });
    return n;
  }
  // The entries of pending() are positions in the log of all calls. Those of one function are kept
  // as such positions, so the caller can use them both to look up the arguments in log() and to
  // let the answer go with release().
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  frame::ManualTimerSource timers;
  DeviceConfigView config;
};

TEST_F(SettingsNotifierTest, AFailedWriteKeepsTheCoresConfigurationAndTheNextSuccessClearsTheBanner) {
  auto settings = make();
  config.printer_host = QStringLiteral("10.0.0.5");
  scripted.answer(fn::device_config, config);
  scripted.fail(fn::set_device_printer, VeltoError::internal(QStringLiteral("disk full")));
  settings->persistPrinter(QStringLiteral("10.0.0.9"));
  settle();
  ASSERT_TRUE(settings->write_error());
  // The write error has two forms: a failure of the core fills `error`, while a text refused
  // before any call fills `key`, as the port test below checks.
  ASSERT_TRUE(settings->write_error()->error);
  EXPECT_EQ(settings->config().printer_host, QStringLiteral("10.0.0.5"));

  // This replaces the scripted failure with a success, and the same address is entered once more.
  scripted.reply_to(fn::set_device_printer, ok());
  settings->persistPrinter(QStringLiteral("10.0.0.9"));
  settle();
  EXPECT_FALSE(settings->write_error());
}

TEST_F(SettingsNotifierTest, APortOutOfRangeWritesNothingAndSetsTheWriteError) {
  auto settings = make();
  for (const char* text : {"10.0.0.5:70000", "10.0.0.5:0"}) {
    SCOPED_TRACE(text);
    // Without this the second text could pass on the error left by the first.
    settings->clearWriteError();
    settings->persistPrinter(QString::fromUtf8(text));
    settle();
    // The log covers the whole test, so zero here means that neither this text nor the one before
    // it reached the core.
    EXPECT_EQ(scripted.calls_of(fn::set_device_printer), 0);
    ASSERT_TRUE(settings->write_error());
    EXPECT_EQ(settings->write_error()->key, QStringLiteral("settings.printer_port_invalid"));
  }
}

// Twelve keystrokes while the first write is unanswered: the first, then only the last text, and
// one re-read of the configuration after it; the same for the LAN hub field.
TEST_F(SettingsNotifierTest, KeystrokesAnsweredLateStoreTheLastText) {
  const QString typed = QStringLiteral("192.168.1.25");
  struct Field {
    const char* name;
    int function;
    // The name under which the call's log entry holds the text; it differs between the two
    // functions.
    const char* arg;
    std::function<void(SettingsNotifier&, const QString&)> type;
  };
  const Field fields[] = {
      {"printer", fn::set_device_printer, "host", [](SettingsNotifier& s, const QString& t) { s.persistPrinter(t); }},
      {"hub", fn::set_device_lan_hub, "hub", [](SettingsNotifier& s, const QString& t) { s.setLanHub(t); }},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    auto settings = make();
    scripted.reply_to(f.function, ok());
    // The success set above is now held back until release(), which keeps the first write in
    // flight while the typing goes on.
    scripted.late(f.function);
    const auto before = scripted.calls_of(f.function);
    // left(i) gives the field's text after each key: "1", "19", "192" and so on to the full
    // address. The event loop does not run in between.
    for (int i = 1; i <= typed.size(); ++i) f.type(*settings, typed.left(i));
    auto pending = pending_of(f.function);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(scripted.log()[pending[0]].arg(QString::fromUtf8(f.arg)).toString(), QStringLiteral("1"));
    // Counted after the typing and before the first release, so the later checks see just the
    // reads that the answers bring about.
    const auto reads = scripted.calls_of(fn::device_config);
    ASSERT_TRUE(scripted.release(pending[0]));
    settle();
    // No re-read while a newer text waits.
    EXPECT_EQ(scripted.calls_of(fn::device_config), reads);
    // The waiting text goes out as a new call with its own place in the log, so the position has
    // to be looked up again.
    pending = pending_of(f.function);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(scripted.log()[pending[0]].arg(QString::fromUtf8(f.arg)).toString(), typed);
    ASSERT_TRUE(scripted.release(pending[0]));
    settle();
    // Two writes for twelve keys: "1" and the full address. The ten texts in between were each
    // replaced by the next one before they could be sent.
    EXPECT_EQ(scripted.calls_of(f.function) - before, 2);
    EXPECT_EQ(scripted.calls_of(fn::device_config), reads + 1);
    // The scripted core outlives this round of the loop, so the holding back is switched off again
    // for the function.
    scripted.late(f.function, false);
  }
}

// The code is trimmed first and then tested for being empty, so "  " makes no call and " ab12 " is
// sent as "ab12" with its letters unchanged. There is no settle() here: the call must be in the
// log by the time setDeviceCode returns.
TEST_F(SettingsNotifierTest, ABlankDeviceCodeIsNeverWritten) {
  auto settings = make();
  settings->setDeviceCode(QStringLiteral("  "));
  EXPECT_EQ(scripted.calls_of(fn::set_device_code), 0);
  settings->setDeviceCode(QStringLiteral(" ab12 "));
  EXPECT_EQ(scripted.calls_of(fn::set_device_code), 1);
  EXPECT_EQ(scripted.last(fn::set_device_code).arg(QStringLiteral("code")).toString(), QStringLiteral("ab12"));
}

TEST_F(SettingsNotifierTest, WithoutAPrinterATestPrintCallsNothing) {
  auto settings = make();
  int sends = 0;
  // A working transport is supplied on purpose: the "noPrinter" state has to come from the
  // configuration, which has no address, and not from a missing send function.
  settings->set_printer({[&](const QByteArray&) {
                           ++sends;
                           return QtFuture::makeReadyFuture(true);
                         },
                         {},
                         {}});
  settings->testPrint();
  settle();
  EXPECT_EQ(settings->print_state(), QStringLiteral("noPrinter"));
  EXPECT_EQ(scripted.calls_of(fn::render_receipt), 0);
  EXPECT_EQ(sends, 0);
}

TEST_F(SettingsNotifierTest, ATestPrintRendersTheTestReceiptAndAHungPrinterFailsAt15Seconds) {
  config.printer_host = QStringLiteral("10.0.0.5");
  config.printer_brand = QStringLiteral("star");
  config.branch_name = QStringLiteral("Zamalek");
  scripted.answer(fn::device_config, config);
  scripted.answer(fn::render_receipt, QByteArray("bytes"));
  auto settings = make();
  // A transport that never answers.
  auto hung = std::make_shared<QPromise<bool>>();
  // Started but not finished, the future stays open. An unfinished QPromise cancels its future
  // when it is destroyed, so the test keeps its own hold on it and answers after the timeout.
  hung->start();
  QByteArray sent;
  settings->set_printer({[&](const QByteArray& bytes) {
                           sent = bytes;
                           return hung->future();
                         },
                         {},
                         {}});
  settings->testPrint();
  settle();
  EXPECT_EQ(settings->print_state(), QStringLiteral("printing"));
  // The bytes the core rendered must reach the printer unchanged.
  EXPECT_EQ(sent, QByteArray("bytes"));
  const auto render = scripted.last(fn::render_receipt);
  const QVariantMap receipt = render.arg(QStringLiteral("receipt")).toMap();
  EXPECT_EQ(receipt.value(QStringLiteral("local_order_id")).toString(), QStringLiteral("test-print")) << receipt.keys().join(u',').toStdString();
  EXPECT_EQ(receipt.value(QStringLiteral("payment_label")).toString(), QStringLiteral("\u2014"));
  // The paper is headed with the branch name from the configuration.
  EXPECT_EQ(render.arg(QStringLiteral("heading")).toString(), QStringLiteral("Zamalek"));
  EXPECT_EQ(render.arg(QStringLiteral("width_chars")).toInt(), 32);
  // The configuration holds the brand as the text "star", while the call carries the number of the
  // enum value.
  EXPECT_EQ(render.arg(QStringLiteral("brand")).toInt(), static_cast<int>(core_bridge::CoreEnums::PrinterBrand::Star));

  // The two steps pin the limit from both sides: at 14999 ms the print is still running, and the
  // next millisecond, 15000 in all, fails it.
  timers.advance(std::chrono::milliseconds(14999));
  EXPECT_EQ(settings->print_state(), QStringLiteral("printing"));
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(settings->print_state(), QStringLiteral("failed"));
  // The printer's late word changes nothing.
  hung->addResult(true);
  hung->finish();
  settle();
  EXPECT_EQ(settings->print_state(), QStringLiteral("failed"));

  // A printer that answers in time: printed, and no timer is left behind.
  settings->set_printer({[](const QByteArray&) { return QtFuture::makeReadyFuture(true); }, {}, {}});
  settings->testPrint();
  settle();
  EXPECT_EQ(settings->print_state(), QStringLiteral("printed"));
  EXPECT_EQ(timers.pending(), 0);
}

// The test receipt's boxed number is the head of its local id in the paper's language: an Arabic
// catalog gives "تجربة-print"; a word that would cut itself at its hyphen keeps "test".
TEST_F(SettingsNotifierTest, ATestReceiptNamesItselfInThePapersLanguage) {
  config.printer_host = QStringLiteral("10.0.0.5");
  scripted.answer(fn::device_config, config);
  scripted.answer(fn::render_receipt, QByteArray("bytes"));
  auto settings = make();
  settings->set_printer({[](const QByteArray&) { return QtFuture::makeReadyFuture(true); }, {}, {}});
  // The first word has no hyphen, so it becomes the head of the id. With "a-b" the id would be
  // "a-b-print", whose head up to the first hyphen is just "a", so the fixed "test" is used
  // instead.
  for (const auto& [word, id] : {std::pair{"\u062A\u062C\u0631\u0628\u0629", "\u062A\u062C\u0631\u0628\u0629-print"},
                                 std::pair{"a-b", "test-print"}}) {
    // The answer changes between rounds while the notifier stays the same, so the word has to be
    // asked for at each print; one kept from an earlier print would fail the second round.
    scripted.answer(fn::tr, QString::fromUtf8(word));
    settings->testPrint();
    settle();
    const QVariantMap receipt = scripted.last(fn::render_receipt).arg(QStringLiteral("receipt")).toMap();
    EXPECT_EQ(receipt.value(QStringLiteral("local_order_id")).toString(), QString::fromUtf8(id));
  }
}

// An open till of the user's own stops the sign-out before any of the three calls. Otherwise the
// live stream is dropped, the LAN stopped and the session logged out, in that order, so when the
// logout fails the first two have already been made.
TEST_F(SettingsNotifierTest, SignOutIsRefusedWithAnOwnTillAndAFailedLogoutAnswersFalse) {
  struct Case {
    const char* name;
    bool own_till;
    std::optional<VeltoError> logout_fails;
    bool out;
    QList<int> calls;
  };
  const Case cases[] = {
      {"own till", true, std::nullopt, false, {}},
      {"signed out", false, std::nullopt, true, {fn::unsubscribe_realtime, fn::lan_stop, fn::logout}},
      {"logout fails", false, VeltoError::internal(QStringLiteral("store locked")), false,
       {fn::unsubscribe_realtime, fn::lan_stop, fn::logout}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new notifier for each row, so that an error from the row before cannot satisfy or spoil
    // the checks at the end.
    auto settings = make();
    if (c.logout_fails) scripted.fail(fn::logout, *c.logout_fails);
    else scripted.reply_to(fn::logout, ok());
    settings->set_has_own_open_till(c.own_till);
    // The log runs on through the rows; this marks where the row's own calls begin.
    const auto from = scripted.log().size();
    std::optional<bool> answer;
    settings->sign_out().then([&](bool out) { answer = out; });
    // Stops as soon as the answer is in and gives up after 20 turns. The continuation writes to a
    // local by reference, so it has to run before the round ends.
    for (int i = 0; i < 20 && !answer; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.out);
    QList<int> calls;
    const auto log = scripted.log();
    for (qsizetype i = from; i < log.size(); ++i) {
      const int f = log[i].function;
      // Other calls are left out, so the notifier may read what it likes; the order of these three
      // still counts, because the lists are compared element by element.
      if (f == fn::unsubscribe_realtime || f == fn::lan_stop || f == fn::logout) calls.append(f);
    }
    EXPECT_EQ(calls, c.calls);
    if (c.calls.contains(fn::logout)) {
      // A plain sign-out must not ask the core to throw away commands that are still waiting to be
      // sent.
      EXPECT_EQ(scripted.last(fn::logout).arg(QStringLiteral("discard_outbox")), QVariant(false));
    }
    if (c.own_till) {
      ASSERT_TRUE(settings->error());
      EXPECT_EQ(settings->error()->key, QStringLiteral("settings.sign_out_shift_open"));
    } else if (c.logout_fails) {
      ASSERT_TRUE(settings->error());
      // The core's own error is handed on unchanged, while the refusal above carries a text key.
      EXPECT_EQ(settings->error()->error, c.logout_fails);
    } else {
      EXPECT_FALSE(settings->error());
    }
  }
}

// The diagnostics figures: the whole configured address beside its host; the live stream's line
// follows the stream as it drops and comes back, and whether the core is subscribed is asked only
// while the stream is connected.
TEST_F(SettingsNotifierTest, TheFiguresFollowTheLiveStreamAndKeepTheWholeServerAddress) {
  scripted.answer(fn::base_url, QStringLiteral("https://pos.example.com/api"));
  scripted.answer(fn::is_realtime_subscribed, true);
  // Connected before the notifier is made, so its first figures already include the core's answer
  // on the subscription.
  shared.realtime_connected()->set(true);
  auto settings = make();
  EXPECT_EQ(settings->figures().value(QStringLiteral("server")).toString(), QStringLiteral("https://pos.example.com/api"));
  EXPECT_EQ(settings->figures().value(QStringLiteral("serverHost")).toString(), QStringLiteral("pos.example.com"));
  EXPECT_TRUE(settings->figures().value(QStringLiteral("realtime")).toBool());
  // The base for the two counts below. Reading the figures must not ask the core either, or the
  // reads that follow would raise the count.
  const auto asked = scripted.calls_of(fn::is_realtime_subscribed);
  // There is no settle() between the change and the check, so the notifier has to follow the
  // shared value at once.
  shared.realtime_connected()->set(false);
  EXPECT_FALSE(settings->figures().value(QStringLiteral("realtime")).toBool());
  EXPECT_EQ(scripted.calls_of(fn::is_realtime_subscribed), asked);
  shared.realtime_connected()->set(true);
  EXPECT_TRUE(settings->figures().value(QStringLiteral("realtime")).toBool());
  // Exactly one more question: coming back asks again, because the answer from before the drop may
  // no longer hold.
  EXPECT_EQ(scripted.calls_of(fn::is_realtime_subscribed), asked + 1);
}

}  // namespace settings_state_test
}  // namespace velto::ui::settings
