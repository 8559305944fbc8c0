// The settings through the real libvelto_core.so (the real-core harness): a printer address
// stored and a test print that reaches a printer stand-in on 127.0.0.1, and the sales figures of
// "today" while the service stand-in is gone (the core's offline note).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <functional>

#include "core_bridge/gen/stubs.h"
#include "frame/timer_source.h"
#include "settings/metrics_notifier.h"
#include "settings/settings_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#include "testing/printer_sink.h"
#endif

namespace velto::ui::settings {
namespace settings_real_core_test {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

using ::velto::ui::testing::settle_until;

// The notifier stores the address through the core, and the print then goes to whatever address
// the core holds. The bytes arriving at the sink therefore prove the whole way from the typed text
// to the socket.
TEST(SettingsRealCore, ThePrinterAddressIsStoredAndATestPrintReachesThePrinter) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  velto::testing::PrinterSink sink;
  frame::ManualTimerSource timers;
  // The notifier works without shared state here. Nothing advances the manual timers, so the
  // print's time limit cannot run out on a slow machine.
  SettingsNotifier settings(real.core(), nullptr, &timers, [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC); });
  const core_bridge::CoreHandle core = real.core();
  PrinterAccess printer;
  // The configuration is read at the moment of printing, not when the function is made, so the
  // address stored below is the one used. A missing port becomes 9100, the same default as in the
  // address field.
  printer.send = [core](const QByteArray& bytes) {
    const core_bridge::DeviceConfigView config = core_bridge::api::device_config(core).value();
    return core_bridge::api::send_to_printer(core, config.printer_host.value_or(QString()), config.printer_port.value_or(9100), bytes)
        .then([](const core_bridge::Reply<core_bridge::Unit>& sent) { return sent.ok(); });
  };
  settings.set_printer(printer);

  const QString address = QStringLiteral("127.0.0.1:%1").arg(sink.port());
  settings.persistPrinter(address);
  // The shown address changes once the core has stored the text and the notifier has read the
  // configuration again, so this waits for both.
  ASSERT_TRUE(settle_until([&] { return settings.printer_address() == address; }));
  EXPECT_FALSE(settings.write_error());
  EXPECT_EQ(core_bridge::api::device_config(core).value().printer_port, static_cast<quint16>(sink.port()));

  settings.testPrint();
  // Waiting for the end of "printing", and not for "printed", lets a failed print show up as a
  // wrong state in the next check and not as a wait that ran out.
  ASSERT_TRUE(settle_until([&] { return settings.print_state() != QStringLiteral("printing"); }));
  EXPECT_EQ(settings.print_state(), QStringLiteral("printed"));
  // The bytes are looked at after the connection has closed, when no more can arrive.
  ASSERT_TRUE(sink.wait_for_closed(1));
  const auto received = sink.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(received[0].empty());
}

TEST(SettingsRealCore, TodaysFiguresWithTheServiceGoneCarryTheOfflineNote) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("branch_manager")) << real.last_error().toStdString();
  // The order matters: signing in needs the service, and the notifier made next must find it gone
  // on its first load.
  real.stop_cloud();
  MetricsNotifier metrics(real.core(), nullptr);
  ASSERT_TRUE(settle_until([&] { return !metrics.loading(); }));
  // A missing service is not an error for this page: figures still come, and the note tells that
  // they were made offline.
  ASSERT_FALSE(metrics.error()) << (metrics.error()->error ? metrics.error()->error->text_form().toStdString() : std::string("?"));
  ASSERT_TRUE(metrics.data());
  EXPECT_EQ(metrics.data()->preset, QStringLiteral("today"));
  ASSERT_TRUE(metrics.data()->offline_note);
  EXPECT_FALSE(metrics.data()->offline_note->isEmpty());
}
// The shell hands the settings whether the user's own till is open (the scope binds it); with it
// open the sign-out calls nothing and the session stays; once closed it signs out.
TEST(SettingsRealCore, SignOutIsRefusedWhileTheOwnTillIsOpenAndGoesThroughAfterTheClose) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("teller", R"([{"resource":"tills","action":"create","granted":true},)"
                                     R"({"resource":"payments","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  // A real till is opened, because the check on sign-out is about what the core reports, not about
  // a flag set by hand.
  auto opened = core_bridge::api::open_till(core, 0, std::nullopt);
  ASSERT_TRUE(settle_until([&] { return opened.isFinished(); }));
  ASSERT_TRUE(opened.result().ok()) << (opened.result().error() ? opened.result().error()->text_form().toStdString() : "");
  ASSERT_TRUE(core_bridge::api::own_open_till(core).value());

  SettingsNotifier settings(core, nullptr, nullptr, {});
  // The notifier goes by the value it was last given, so this has to be called again after the
  // till is opened and after it is closed.
  const auto own_till = [&] { settings.set_has_own_open_till(core_bridge::api::own_open_till(core).value().has_value()); };
  own_till();
  std::optional<bool> out;
  settings.sign_out().then([&](bool v) { out = v; });
  ASSERT_TRUE(settle_until([&] { return out.has_value(); }));
  EXPECT_FALSE(*out);
  // The refusal must leave the session in place, not just answer false.
  EXPECT_TRUE(core_bridge::api::current_session(core).value());

  auto closed = core_bridge::api::close_till(core, 0, std::nullopt, {}, true);
  ASSERT_TRUE(settle_until([&] { return closed.isFinished(); }));
  ASSERT_TRUE(closed.result().ok()) << (closed.result().error() ? closed.result().error()->text_form().toStdString() : "");
  own_till();
  // Without the reset the next wait would end at once on the false from the first attempt.
  out.reset();
  settings.sign_out().then([&](bool v) { out = v; });
  ASSERT_TRUE(settle_until([&] { return out.has_value(); }));
  EXPECT_TRUE(*out);
  EXPECT_FALSE(core_bridge::api::current_session(core).value());
}
#else
// Where VELTO_CORE_LIBRARY_PATH is not defined, the same test names are reported as skipped, so a
// run shows that they were not carried out instead of leaving them out without a word.
TEST(SettingsRealCore, SignOutIsRefusedWhileTheOwnTillIsOpenAndGoesThroughAfterTheClose) { GTEST_SKIP() << "the core library is not built here"; }
TEST(SettingsRealCore, ThePrinterAddressIsStoredAndATestPrintReachesThePrinter) { GTEST_SKIP() << "the core library is not built here"; }
TEST(SettingsRealCore, TodaysFiguresWithTheServiceGoneCarryTheOfflineNote) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace settings_real_core_test
}  // namespace velto::ui::settings
