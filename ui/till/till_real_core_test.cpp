// A shift through the real libvelto_core.so on a temporary store aimed at the fake cloud:
// the till opens with the last close's count suggested, a pay-out and a pay-in go into the ledger,
// and the till's report counts them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>

#include <functional>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "till/cash_movements_notifier.h"
#include "till/open_till_notifier.h"
#include "till/till_notifier.h"
#include "till/till_test_support.h"
#include "till/waste_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#include "testing/generated_catalog.h"
#endif

namespace velto::ui::till {
namespace till_real_core_test {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

using ::velto::ui::testing::settle_until;

TEST(TillRealCore, OpenWithTheSuggestionPayOutAndInAndTheLedgerAndReportCountThem) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  // A manager: the figures are not hidden from them.
  ASSERT_TRUE(real.sign_in("branch_manager", R"([{"resource":"tills","action":"create","granted":true},)"
                                     R"({"resource":"tills","action":"read","granted":true},)"
                                     R"({"resource":"cash_movements","action":"create","granted":true},)"
                                     R"({"resource":"payments","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  // The last close counted 50.00.
  auto first = core_bridge::api::open_till(core, 0, std::nullopt);
  ASSERT_TRUE(settle_until([&] { return first.isFinished(); }));
  ASSERT_TRUE(first.result().ok());
  auto closed = core_bridge::api::close_till(core, 5000, QStringLiteral("float left"), {}, true);
  ASSERT_TRUE(settle_until([&] { return closed.isFinished(); }));
  ASSERT_TRUE(closed.result().ok()) << (closed.result().error() ? closed.result().error()->text_form().toStdString() : "");

  frame::SharedState shared;
  shared.set_core(core);
  testing::FakeShell shell(core);
  OpenTillNotifier opening(core, &shared, &shell);
  ASSERT_TRUE(settle_until([&] { return opening.suggested_minor() == 5000; })) << opening.suggested_minor();
  EXPECT_EQ(opening.opening_minor(), 5000);
  EXPECT_FALSE(opening.reason_required());
  opening.submit(QString());
  ASSERT_TRUE(settle_until([&] { return shell.own_till().has_value(); }))
      << (opening.error() ? opening.error()->text_form().toStdString() : "");

  CashMovementsNotifier cash(core, &shared, &shell);
  std::optional<bool> out, in;
  cash.set_amount(1250);
  cash.set_note(QStringLiteral("milk"));
  cash.record([&](bool ok) { out = ok; });
  ASSERT_TRUE(settle_until([&] { return out.has_value(); }));
  ASSERT_TRUE(*out) << (cash.error() ? cash.error()->text_form().toStdString() : "");
  cash.set_direction(true);
  cash.set_amount(500);
  cash.set_note(QStringLiteral("change"));
  cash.record([&](bool ok) { in = ok; });
  ASSERT_TRUE(settle_until([&] { return in.has_value(); }));
  ASSERT_TRUE(*in) << (cash.error() ? cash.error()->text_form().toStdString() : "");
  ASSERT_EQ(cash.movements()->rowCount(), 2);
  EXPECT_EQ(cash.net_minor(), -750);

  TillNotifier till(core, &shared, &shell);
  ASSERT_TRUE(settle_until([&] { return till.passes() >= 1; }));
  ASSERT_TRUE(till.has_till());
  EXPECT_EQ(till.movements()->rowCount(), 2);
  ASSERT_TRUE(till.report());
  EXPECT_EQ(till.report()->expected_cash_minor, 4250);
  EXPECT_EQ(till.figures().value(QStringLiteral("visible")).toBool(), true);
}

TEST(TillRealCore, WasteOfACatalogItemIsRecorded) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("branch_manager", R"([{"resource":"tills","action":"create","granted":true},)"
                                             R"({"resource":"inventory_waste","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  const velto::testing::CatalogShape shape = velto::testing::plain_menu(4);
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  auto opened = core_bridge::api::open_till(core, 0, std::nullopt);
  ASSERT_TRUE(settle_until([&] { return opened.isFinished(); }));
  ASSERT_TRUE(opened.result().ok());

  WasteNotifier waste(core);
  ASSERT_FALSE(waste.matches().isEmpty());
  ASSERT_FALSE(waste.reasons().isEmpty());
  waste.pick(0);
  waste.set_quantity(QStringLiteral("2"));
  waste.set_reason(waste.reasons().first().toMap().value(QStringLiteral("code")).toString());
  ASSERT_TRUE(waste.can_record());
  bool asked = false;
  QObject::connect(&waste, &WasteNotifier::approvalNeeded, [&] { asked = true; });
  waste.record();
  ASSERT_TRUE(settle_until([&] { return !waste.busy() || asked; }));
  EXPECT_FALSE(asked);
  EXPECT_FALSE(waste.error()) << waste.error()->text_form().toStdString();
  EXPECT_FALSE(waste.done_text().isEmpty());
}

bool has_latin_letter(const QString& text) {
  for (const QChar c : text) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  }
  return false;
}

// The till's refusals reach an Arabic screen in Arabic and an English one in English: a pay-out
// with no open till as the core refuses it, and the others as the core words them.
TEST(TillRealCore, TheTillsRefusalsAreShownInTheScreensLanguage) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    const bool arabic = QLatin1StringView(language) == QLatin1StringView("ar");
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(language)).valid());
    ASSERT_TRUE(real.sign_in("teller", R"([{"resource":"cash_movements","action":"create","granted":true}])"))
        << real.last_error().toStdString();
    const core_bridge::CoreHandle core = real.core();
    const core_bridge::Translate tr = [&](const QString& key) { return core_bridge::api::tr(core, key).value(); };

    frame::SharedState shared;
    shared.set_core(core);
    CashMovementsNotifier cash(core, &shared, nullptr);
    std::optional<bool> done;
    cash.set_amount(1250);
    cash.set_note(QStringLiteral("milk"));
    cash.record([&](bool ok) { done = ok; });
    ASSERT_TRUE(settle_until([&] { return done.has_value(); }));
    EXPECT_FALSE(*done);
    ASSERT_TRUE(cash.error());
    const QString shown = cash.error()->resolve(tr);
    EXPECT_EQ(shown, tr(QStringLiteral("err.no_shift")));
    EXPECT_EQ(has_latin_letter(shown), !arabic) << shown.toStdString();

    using core_bridge::VeltoError;
    const VeltoError refusals[] = {
        VeltoError::validation(QStringLiteral("till"), QStringLiteral("no till")),
        VeltoError::validation(QStringLiteral("expense_advance_to"), QStringLiteral("pick who took the cash")),
        VeltoError::validation(QStringLiteral("pin"), QStringLiteral("enter your PIN")),
        VeltoError::validation(QStringLiteral("till"), QStringLiteral("this till is not on this device yet")),
    };
    for (const VeltoError& e : refusals) {
      const QString text = core_bridge::human_message(e, tr);
      EXPECT_EQ(has_latin_letter(text), !arabic) << text.toStdString();
    }
  }
}
// The scripted tests' open-bills notice against what the core writes: its times in the one RFC 3339
// form the core writes every time in (here a till's opening, read back through the bridge), never a
// clock text such as "09:30"; its counts as the core keeps them (an old bill among the open ones).
TEST(TillRealCore, TheOpenBillsFixtureHasTheFieldsAndTimesTheCoreWrites) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("branch_manager", R"([{"resource":"tills","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  auto opened = core_bridge::api::open_till(core, 0, std::nullopt);
  ASSERT_TRUE(settle_until([&] { return opened.isFinished(); }));
  ASSERT_TRUE(opened.result().ok());
  const auto own = core_bridge::api::own_open_till(core);
  ASSERT_TRUE(own.ok() && own.value().has_value());
  const QString written = own.value()->opened_at;
  EXPECT_TRUE(testing::core_stamp_form(written)) << written.toStdString();

  const core_bridge::OpenBillsNoticeView fixture = testing::open_bills_notice_fixture();
  ASSERT_TRUE(fixture.oldest_opened_at.has_value());
  ASSERT_TRUE(fixture.since.has_value());
  EXPECT_TRUE(testing::core_stamp_form(*fixture.oldest_opened_at)) << fixture.oldest_opened_at->toStdString();
  EXPECT_TRUE(testing::core_stamp_form(*fixture.since)) << fixture.since->toStdString();
  EXPECT_FALSE(testing::core_stamp_form(QStringLiteral("09:30"))) << "a clock text is not the core's form";
  // The core counts old bills among the open ones, hours at least 1.
  EXPECT_GE(fixture.old_bill_hours, 1);
  EXPECT_LE(fixture.old_bills_count, fixture.open_bills_count);
  EXPECT_GE(fixture.open_bills_count, 1);
}

// The scripted tests' answers for the core's words of a time, against the core's own: a stamp of
// another day of this year as `format_stamp` words it and a clock as `format_time` does, in
// English and in Arabic (ASCII digits in both). The fixture's `since` (Dec 29) and the clocks the
// queue's tests script have those forms.
TEST(TillRealCore, TheScriptedTimeTextsHaveTheFormsTheCoreWordsTimesIn) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  const core_bridge::CoreHandle core = real.core();
  // A day of this year other than today, at 09:30 in the branch's zone (Cairo, +02:00 in winter).
  const QDate today = QDateTime::currentDateTimeUtc().toOffsetFromUtc(2 * 3600).date();
  const QDate day(today.year(), 1, today.month() == 1 && today.day() == 15 ? 16 : 15);
  const QString stamp = day.toString(Qt::ISODate) + QStringLiteral("T09:30:00+02:00");
  ASSERT_TRUE(testing::core_stamp_form(stamp));
  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "ar" : "en");
    ASSERT_TRUE(core_bridge::api::set_locale(core, arabic ? QStringLiteral("ar") : QStringLiteral("en")).ok());
    const auto worded = core_bridge::api::format_stamp(core, stamp);
    ASSERT_TRUE(worded.ok());
    EXPECT_TRUE(::velto::ui::testing::core_day_stamp_text_form(worded.value(), arabic)) << worded.value().toStdString();
    EXPECT_TRUE(::velto::ui::testing::core_day_stamp_text_form(testing::open_bills_since_text(arabic), arabic));
    const auto clock = core_bridge::api::format_time(core, stamp, core_bridge::CoreEnums::TimeStyle::Time);
    ASSERT_TRUE(clock.ok());
    EXPECT_TRUE(::velto::ui::testing::core_clock_text_form(clock.value(), arabic)) << clock.value().toStdString();
    EXPECT_EQ(clock.value(), arabic ? QStringLiteral("09:30 \u0635") : QStringLiteral("09:30 AM"));
    EXPECT_TRUE(::velto::ui::testing::core_clock_text_form(arabic ? QStringLiteral("11:45 \u0635") : QStringLiteral("11:45 AM"), arabic));
    // Forms the scripted tests once used, which the core never writes.
    EXPECT_FALSE(::velto::ui::testing::core_day_stamp_text_form(QStringLiteral("29 Dec 09:30 AM"), false));
    EXPECT_FALSE(::velto::ui::testing::core_clock_text_form(QStringLiteral("\u0661\u0661:\u0664\u0665"), true));
  }
}

#else
TEST(TillRealCore, TheOpenBillsFixtureHasTheFieldsAndTimesTheCoreWrites) { GTEST_SKIP() << "the core library is not built here"; }
TEST(TillRealCore, TheScriptedTimeTextsHaveTheFormsTheCoreWordsTimesIn) { GTEST_SKIP() << "the core library is not built here"; }
TEST(TillRealCore, OpenWithTheSuggestionPayOutAndInAndTheLedgerAndReportCountThem) {
  GTEST_SKIP() << "the core library is not built here";
}
TEST(TillRealCore, TheTillsRefusalsAreShownInTheScreensLanguage) { GTEST_SKIP() << "the core library is not built here"; }
TEST(TillRealCore, WasteOfACatalogItemIsRecorded) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace till_real_core_test
}  // namespace velto::ui::till
