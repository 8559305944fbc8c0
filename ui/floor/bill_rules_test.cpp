// The bill pages' pure rules as tables: rounds by runs, the totals card and its tax rate (never
// for a rate that is not a finite number above 0), the page's columns, the subtitle, the bills
// list's groups and order (instants, not texts), the void reason, the history's texts.
#include "floor/bill_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "visual_text.h"

namespace velto::ui::floor {
namespace {

namespace cb = core_bridge;

// Each unit costs 500, so a quantity of 2 totals 1000. The round's fire time stays at its default,
// as no test here looks at it.
cb::TicketLineView rules_line(const QString& id, int round, const QString& name = QStringLiteral("Soup"), int qty = 1) {
  cb::TicketLineView l;
  l.id = id;
  l.name = name;
  l.qty = qty;
  l.round_number = round;
  l.line_total_minor = 500 * qty;
  return l;
}

// The status "open" is what lets bill_groups keep the ticket. Tests that do not sort pass an empty
// opening time.
cb::TicketView rules_ticket(const QString& id, const QString& waiter, const QString& opened, bool ready = false) {
  cb::TicketView t;
  t.id = id;
  t.status = QStringLiteral("open");
  t.opened_by_name = waiter;
  t.opened_at = opened;
  t.ready = ready;
  return t;
}

// Reduces tickets to their ids in list order, so one comparison checks both which bills a group
// holds and how they are sorted.
QStringList rules_ids(const QList<cb::TicketView>& tickets) {
  QStringList out;
  for (const auto& t : tickets) out.append(t.id);
  return out;
}

TEST(BillRules, RoundsAreRunsOfOneRoundNumberInLineOrder) {
  auto soup = rules_line(QStringLiteral("a"), 1, QStringLiteral("Soup"), 2);
  soup.size_label = QStringLiteral("Large");
  // The second modifier is empty on purpose: the expected detail below has two pieces and no
  // trailing separator.
  soup.modifiers = {QStringLiteral("No salt"), QString()};
  const QList<BillRound> rounds =
      bill_rounds({soup, rules_line(QStringLiteral("b"), 1), rules_line(QStringLiteral("c"), 2), rules_line(QStringLiteral("d"), 1)},
                  QStringLiteral("en"));
  ASSERT_EQ(rounds.size(), 3);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((QList<int>{rounds[0].number, rounds[1].number, rounds[2].number}), (QList<int>{1, 2, 1}));
  EXPECT_EQ(rounds[0].lines.size(), 2);
  // U+2066 and U+2069 wrap the quantity as a left-to-right isolate; the detail's pieces below use
  // U+2068, which takes its direction from the piece's own first strong letter.
  EXPECT_EQ(rounds[0].lines[0].title, QStringLiteral("\u20662×\u2069 Soup"));
  EXPECT_EQ(rounds[0].lines[0].detail, QStringLiteral("\u2068Large\u2069 · \u2068No salt\u2069"));
  EXPECT_EQ(rounds[0].lines[1].detail, QString());
  EXPECT_TRUE(bill_rounds({}, QStringLiteral("en")).isEmpty());
  // The highest number stands in the middle, so returning the last line's round would give 2 and
  // fail.
  EXPECT_EQ(last_round({rules_line(QStringLiteral("a"), 1), rules_line(QStringLiteral("b"), 3), rules_line(QStringLiteral("c"), 2)}), 3);
  EXPECT_EQ(last_round({}), 0);
}

// A rate that is not a number, infinite, 0 or below shows no rate; a finite rate above 0 does.
TEST(BillRules, TheTaxRateShowsOnlyWhenFiniteAndAboveZero) {
  struct Case {
    double rate;
    QString text;
  };
  // The cases need both halves of the check: positive infinity is above 0 and is stopped only by
  // the finite test, while -0.14 is finite and is stopped only by the comparison. 0.125 shows that
  // a fraction of a percent is kept.
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), QString()},
      {std::numeric_limits<double>::infinity(), QString()},
      {-std::numeric_limits<double>::infinity(), QString()},
      {0.0, QString()},
      {-0.14, QString()},
      {0.14, QStringLiteral(" 14%")},
      {0.125, QStringLiteral(" 12.5%")},
  };
  for (const Case& c : cases) {
    cb::TicketBillView bill;
    // Only the rate is set, as the rate's text depends on no other field of the bill.
    bill.tax_rate = c.rate;
    EXPECT_EQ(bill_rate_text(bill), c.text) << c.rate;
  }
  EXPECT_EQ(bill_rate_text(std::nullopt), QString());
}

TEST(BillRules, TheTotalsCardListsOnlyWhatTheBillHolds) {
  cb::TicketView t = rules_ticket(QStringLiteral("t"), {}, {});
  t.subtotal = 900;
  // No bill: the subtotal, emphasised.
  EXPECT_EQ(bill_totals(t), (QList<TotalsRow>{{QStringLiteral("order.subtotal"), 900, true, {}}}));
  EXPECT_EQ(bill_amount(t), 900);

  cb::TicketBillView b;
  // The bill's subtotal differs from the ticket's 900, so the rows show which of the two was read.
  b.subtotal = 1000;
  b.tax = 140;
  b.total = 1140;
  b.tax_rate = std::numeric_limits<double>::quiet_NaN();
  // The ticket holds a copy of the bill, so every later change to b must be assigned again before
  // it is checked.
  t.bill = b;
  // A tax line without a number for its rate: the tax, no "NaN%".
  EXPECT_EQ(bill_totals(t), (QList<TotalsRow>{{QStringLiteral("order.subtotal"), 1000, false, {}},
                                              {QStringLiteral("order.tax"), 140, false, {}},
                                              {QStringLiteral("order.total"), 1140, true, {}}}));
  EXPECT_EQ(bill_amount(t), 1140);

  // The total stays 1140 although the rows now add up to 1000 - 100 + 50 + 140 = 1090. The card is
  // expected to show the bill's own total and not a sum of its rows.
  b.discount = 100;
  b.service_charge = 50;
  b.tax_rate = 0.14;
  t.bill = b;
  EXPECT_EQ(bill_totals(t), (QList<TotalsRow>{{QStringLiteral("order.subtotal"), 1000, false, {}},
                                              {QStringLiteral("order.discount"), -100, false, {}},
                                              {QStringLiteral("order.service_charge"), 50, false, {}},
                                              {QStringLiteral("order.tax"), 140, false, QStringLiteral(" 14%")},
                                              {QStringLiteral("order.total"), 1140, true, {}}}));
  // An inclusive tax, a discount and a service charge of 0 are not lines.
  b.discount = 0;
  b.service_charge = 0;
  // The tax is still 140 at a rate of 0.14, so the inclusive flag alone removes its row.
  b.tax_inclusive = true;
  t.bill = b;
  EXPECT_EQ(bill_totals(t), (QList<TotalsRow>{{QStringLiteral("order.subtotal"), 1000, false, {}},
                                              {QStringLiteral("order.total"), 1140, true, {}}}));
}

TEST(BillRules, TwoColumnsFromEightHundredSixtyOnATablet) {
  // 859 and 860 pin the limit from both sides. The phone case is wide enough for two columns, so
  // only the phone flag can refuse them.
  EXPECT_FALSE(bill_two_columns(859, false));
  EXPECT_TRUE(bill_two_columns(860, false));
  EXPECT_FALSE(bill_two_columns(1000, true));
}

TEST(BillRules, TheReferenceIsInTheSubtitleOnlyBesideATableLabel) {
  // The padded waiter name must come out trimmed, inside its isolates.
  cb::TicketView t = rules_ticket(QStringLiteral("t"), QStringLiteral(" Sara "), {});
  t.ticket_ref = QStringLiteral("A-12");
  t.guest_count = 2;
  const auto guests = [](qint64 n) { return QString::number(n) + QStringLiteral(" guests"); };
  // The language is left out and falls back to the struct's "en".
  const SubtitleWords words{guests, QStringLiteral("5m")};
  EXPECT_EQ(bill_subtitle(t, QStringLiteral("T2"), words), QStringLiteral("\u2066A-12\u2069 · 2 guests · \u2068Sara\u2069 · \u20685m\u2069"));
  EXPECT_EQ(bill_title(t, QStringLiteral("T2")), QStringLiteral("T2"));
  EXPECT_EQ(bill_subtitle(t, std::nullopt, words), QStringLiteral("2 guests · \u2068Sara\u2069 · \u20685m\u2069"));
  // Without a table label the reference becomes the title, which is why the subtitle above leaves
  // it out: it would otherwise be said twice.
  EXPECT_EQ(bill_title(t, std::nullopt), QStringLiteral("A-12"));
  // A guest's name outranks the reference, which is still set.
  t.customer_name = QStringLiteral("Mona");
  EXPECT_EQ(bill_title(t, std::nullopt), QStringLiteral("Mona"));
  // No guests, a blank waiter and no elapsed text leave no parts, and joining none must give an
  // empty text with no separators.
  t.guest_count = 0;
  t.opened_by_name = QStringLiteral("  ");
  EXPECT_EQ(bill_subtitle(t, std::nullopt, {guests, {}}), QString());
}

// On an Arabic screen the subtitle reads from the right, a Latin waiter's name keeping the minutes
// beside their unit.
TEST(BillRules, BidiOrderOfAnArabicSubtitle) {
  cb::TicketView t = rules_ticket(QStringLiteral("t"), QStringLiteral("Mona"), {});
  t.ticket_ref = QStringLiteral("T1-0001");
  t.guest_count = 2;
  // The guests' text holds no digit, so 11 is the only free-standing figure that could drift from
  // its unit.
  const SubtitleWords words{[](qint64) { return QStringLiteral("ضيفان"); }, QStringLiteral("11 د"), QStringLiteral("ar")};
  // The expected text is in drawn order, left to right: the reference, first in the subtitle, ends
  // up at the right edge where an Arabic line starts.
  EXPECT_EQ(visual_text(bill_subtitle(t, QStringLiteral("T1"), words)), QStringLiteral("د 11 · Mona · ضيفان · T1-0001"));
  // The pieces joined bare, as they were, read the name into the minutes.
  EXPECT_EQ(visual_text(QStringLiteral("\u2066T1-0001\u2069 · ضيفان · Mona · 11 د")),
            QStringLiteral("د Mona · 11 · ضيفان · T1-0001"));
  // With the guests gone, two Latin pieces stand side by side. Joined bare they would form one
  // left-to-right run and swap places; isolated, each keeps its own.
  t.guest_count = 0;
  EXPECT_EQ(visual_text(bill_subtitle(t, QStringLiteral("T1"), words)), QStringLiteral("د 11 · Mona · T1-0001"));
}

TEST(BillRules, MyBillsFirstByTrimmedNameReadyFirstThenOldest) {
  // The ready bill was opened after "old", and "other" is the oldest of all, so neither input
  // order nor time alone gives the expected lists.
  const QList<cb::TicketView> tickets{
      rules_ticket(QStringLiteral("old"), QStringLiteral("Sara"), QStringLiteral("2026-03-01T09:00:00Z")),
      rules_ticket(QStringLiteral("ready"), QStringLiteral(" Sara "), QStringLiteral("2026-03-01T09:30:00Z"), true),
      rules_ticket(QStringLiteral("other"), QStringLiteral("Omar"), QStringLiteral("2026-03-01T08:00:00Z")),
  };
  struct Case {
    QString me;
    QStringList mine, others;
  };
  // The blank name puts all three bills into others: the ready one first, then 08:00 before 09:00.
  const Case cases[] = {
      {QStringLiteral("Sara"), {QStringLiteral("ready"), QStringLiteral("old")}, {QStringLiteral("other")}},
      {QStringLiteral("  Sara"), {QStringLiteral("ready"), QStringLiteral("old")}, {QStringLiteral("other")}},
      {QStringLiteral("   "), {}, {QStringLiteral("ready"), QStringLiteral("other"), QStringLiteral("old")}},
      {QStringLiteral("Omar"), {QStringLiteral("other")}, {QStringLiteral("ready"), QStringLiteral("old")}},
  };
  for (const Case& c : cases) {
    const BillGroups groups = bill_groups(tickets, c.me);
    EXPECT_EQ(rules_ids(groups.mine), c.mine) << c.me.toStdString();
    EXPECT_EQ(rules_ids(groups.others), c.others) << c.me.toStdString();
  }
  // A bill that is no longer live leaves the list.
  cb::TicketView settled = tickets[0];
  settled.status = QStringLiteral("settled");
  // My name is empty, so a live bill would have to appear in others; an empty list there proves
  // that the settled one was dropped.
  EXPECT_TRUE(rules_ids(bill_groups({settled}, {}).others).isEmpty());
}

// The bills list orders its bills by opening time as instants, whatever their fraction or offset
// (the frame's reader: fractions past milliseconds count); a time that does not read comes last.
TEST(BillRules, BillsOrderByOpeningInstant) {
  struct Case {
    QString a, b;
    bool a_first;
  };
  // 11:30+02:00 is 09:30Z and comes first although its text sorts later. The .1234 and .12345
  // fractions are both 123 whole milliseconds, and they are tried both ways round so that a tie
  // left in input order fails. 12:00+02:00 and 10:00Z are the same instant, yet b is expected
  // first, so the comparison must not call them equal. The time without an offset does not read
  // and goes last, even against a later hour.
  const Case cases[] = {
      {QStringLiteral("2026-03-01T10:00:00Z"), QStringLiteral("2026-03-01T10:00:00.5Z"), true},
      {QStringLiteral("2026-03-01T10:00:00.5Z"), QStringLiteral("2026-03-01T10:00:00Z"), false},
      {QStringLiteral("2026-03-01T11:30:00+02:00"), QStringLiteral("2026-03-01T10:00:00Z"), true},
      {QStringLiteral("2026-03-01T10:00:00.1234Z"), QStringLiteral("2026-03-01T10:00:00.12345Z"), true},
      {QStringLiteral("2026-03-01T10:00:00.12345Z"), QStringLiteral("2026-03-01T10:00:00.1234Z"), false},
      {QStringLiteral("2026-03-01T12:00:00+02:00"), QStringLiteral("2026-03-01T10:00:00Z"), false},
      {QStringLiteral("2026-03-01T10:00:00"), QStringLiteral("2026-03-01T11:00:00Z"), false},
      {QStringLiteral("2026-03-01T11:00:00Z"), QStringLiteral("2026-03-01T10:00:00"), true},
  };
  for (const Case& c : cases) {
    // Both bills have the same waiter and neither is ready, so the opening time alone decides. The
    // empty name below sends both to others.
    const QList<cb::TicketView> tickets{rules_ticket(QStringLiteral("a"), QStringLiteral("Omar"), c.a),
                                        rules_ticket(QStringLiteral("b"), QStringLiteral("Omar"), c.b)};
    const QStringList want =
        c.a_first ? QStringList{QStringLiteral("a"), QStringLiteral("b")} : QStringList{QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_EQ(rules_ids(bill_groups(tickets, {}).others), want) << c.a.toStdString() << " " << c.b.toStdString();
  }
}

TEST(BillRules, TheVoidReasonJoinsTheReasonAndTheTrimmedNote) {
  struct Case {
    QString reason, note;
    std::optional<QString> sent;
  };
  // A note of blanks counts as no note, and a lone part is sent without the dash. With neither
  // part the result is nullopt, not an empty text.
  const Case cases[] = {
      {{}, {}, std::nullopt},
      {{}, QStringLiteral("   "), std::nullopt},
      {QStringLiteral("Customer changed mind"), QStringLiteral("  cold  "),
       QStringLiteral("Customer changed mind \u2014 cold")},
      {QStringLiteral("Mistake"), {}, QStringLiteral("Mistake")},
      {{}, QStringLiteral(" spilt"), QStringLiteral("spilt")},
  };
  for (const Case& c : cases) EXPECT_EQ(void_reason(c.reason, c.note), c.sent) << c.note.toStdString();
}

TEST(BillRules, HistoryErrorsTurnsAndSittingLengths) {
  using E = cb::VeltoError;
  struct Case {
    E error;
    QString key;
  };
  // The two server errors differ only in status, and only 404 has its own text. The last two kinds
  // have no case of their own and take the default.
  const Case cases[] = {
      {E::offline({}), QStringLiteral("tables.history_offline")},
      {E::transient({}), QStringLiteral("tables.history_offline")},
      {E::forbidden(QStringLiteral("tables"), QStringLiteral("read")), QStringLiteral("tables.history_forbidden")},
      {E::server(404, {}, {}), QStringLiteral("tables.history_missing")},
      {E::server(500, {}, {}), QStringLiteral("err.generic")},
      {E::internal({}), QStringLiteral("tables.history_unreadable")},
      {E::unauthenticated({}), QStringLiteral("err.generic")},
      {E::validation(QStringLiteral("table_id"), {}), QStringLiteral("err.generic")},
  };
  for (const Case& c : cases) EXPECT_EQ(history_error_key(c.error), c.key) << c.error.kind_name().toStdString();

  // 255 and 254 lie on either side of the rounding step: (255 + 5) / 10 is 26 tenths, (254 + 5) /
  // 10 is 25.
  const std::pair<qint64, QString> turns[] = {{0, QStringLiteral("0.0")}, {250, QStringLiteral("2.5")},
                                              {255, QStringLiteral("2.6")}, {254, QStringLiteral("2.5")},
                                              {1000, QStringLiteral("10.0")}};
  for (const auto& [hundredths, text] : turns) EXPECT_EQ(turns_text(hundredths), text) << hundredths;

  // Hours do not roll over into days: 1560 minutes is 26 hours, with the minutes still written as
  // 00.
  const std::pair<qint64, QString> lengths[] = {{0, QStringLiteral("0M")}, {45, QStringLiteral("45M")},
                                                {65, QStringLiteral("1H 05M")}, {1560, QStringLiteral("26H 00M")}};
  for (const auto& [minutes, text] : lengths) EXPECT_EQ(seated_for(minutes, QStringLiteral("H"), QStringLiteral("M")), text);
}

}  // namespace
}  // namespace velto::ui::floor
