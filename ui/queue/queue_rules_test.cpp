// The queue's and the kitchen board's pure rules, as tables.
#include "queue/queue_rules.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

namespace velto::ui::queue {
namespace {

using core_bridge::DeliveryOrderView;
using core_bridge::KdsLineView;
using core_bridge::KdsTicketView;
using core_bridge::TicketView;

// Fields not passed here keep their defaults. The stamp is stored as given, so a case may use an
// offset, a fraction or an empty text.
TicketView open_bill(const QString& id, const QString& status, bool ready, const QString& opened_at) {
  TicketView t;
  t.id = id;
  t.status = status;
  t.ready = ready;
  t.opened_at = opened_at;
  return t;
}

// The id is the status again, so two orders of one status would share an id. The default channel
// takes the longer, non-pickup path.
DeliveryOrderView online_order(const QString& status, const QString& channel = QStringLiteral("delivery")) {
  DeliveryOrderView o;
  o.id = status;
  o.status = status;
  o.channel = channel;
  return o;
}

// The text must carry its "Z": Qt reads an ISO text without a zone as local time, and the expected
// values would then shift with the machine's time zone.
std::int64_t utc_ms(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch(); }

TEST(QueueRulesTest, StampsSortByInstantAcrossOffsetsAndFractionLengths) {
  struct Case {
    const char* earlier;
    const char* later;
  };
  // Each pair is checked by instant. 10:30 at +01:00 is 09:30 UTC and 08:00 at -03:00 is 11:00
  // UTC, so the first is earlier although its clock reads later.
  const Case cases[] = {
      // As text these sort the other way.
      {"2026-03-01T12:30:00+02:00", "2026-03-01T11:00:00Z"},
      {"2026-03-01T10:00:00.123456Z", "2026-03-01T10:00:00.5Z"},
      {"2026-03-01T10:00:00.5Z", "2026-03-01T10:00:01Z"},
      {"2026-03-01T09:59:59.999999Z", "2026-03-01T10:00:00Z"},
      {"2026-03-01T10:30:00+01:00", "2026-03-01T08:00:00-03:00"},
      // A stamp that does not read comes after every one that does, and among its kind by text.
      {"2026-03-01T23:00:00Z", "garbage"},
      {"", "garbage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.earlier) + " < " + c.later);
    const QString a = QString::fromLatin1(c.earlier);
    const QString b = QString::fromLatin1(c.later);
    EXPECT_TRUE(stamp_before(a, b));
    // The reverse must be false too: a sort needs a strict order, and a comparator that is true
    // both ways gives undefined behaviour in std::sort.
    EXPECT_FALSE(stamp_before(b, a));
  }
  EXPECT_EQ(stamp_instant_ms(QStringLiteral("2026-03-01T12:30:00+02:00")), utc_ms("2026-03-01T10:30:00Z"));
  // The fraction .123456 counts as 123 whole milliseconds. Rounding up would be wrong elsewhere:
  // 09:59:59.999999 would get the same milliseconds as 10:00:00, which the table above expects to
  // come later.
  EXPECT_EQ(stamp_instant_ms(QStringLiteral("2026-03-01T10:00:00.123456Z")), utc_ms("2026-03-01T10:00:00Z") + 123);
  // The fourth text is a valid date and time but has no zone, so it names no instant and must not
  // read.
  for (const char* bad : {"", "yesterday", "2026-13-01T10:00:00Z", "2026-03-01T10:00:00", "2026-03-01T25:00:00Z"}) {
    EXPECT_FALSE(stamp_instant_ms(QString::fromLatin1(bad))) << bad;
  }
}

TEST(QueueRulesTest, SettleableBillsAreReadyFirstThenOldestFirstAndTheBadgeCounts) {
  // The queued and settled bills are the two oldest, so a missing status filter would put them
  // ahead of the open ones.
  const QList<TicketView> bills{
      open_bill("open-late", "open", false, "2026-03-01T12:00:00+02:00"),   // 10:00 UTC
      open_bill("open-early", "open", false, "2026-03-01T09:30:00.250000Z"),
      open_bill("queued", "queued", false, "2026-03-01T08:00:00Z"),
      open_bill("ready-late", "open", true, "2026-03-01T11:00:00Z"),
      open_bill("ready-early", "open", true, "2026-03-01T10:30:00Z"),
      open_bill("settled", "settled", false, "2026-03-01T07:00:00Z"),
  };
  QStringList ids;
  for (const TicketView& t : settleable_tickets(bills)) ids.append(t.id);
  // Readiness outranks age: the ready bills of 10:30 and 11:00 come before the open ones of 09:30
  // and 10:00.
  EXPECT_EQ(ids, (QStringList{"ready-early", "ready-late", "open-early", "open-late"}));

  // Two ready bills, one open bill and one received order: 3.
  const QList<TicketView> badge_bills{open_bill("a", "open", true, ""), open_bill("b", "open", true, ""),
                                      open_bill("c", "open", false, "")};
  const QList<DeliveryOrderView> orders{online_order("received"), online_order("confirmed")};
  EXPECT_EQ(queue_badge(badge_bills, orders), 3);
  EXPECT_EQ(queue_badge({}, {}), 0);
}

TEST(QueueRulesTest, StepTargetsAndTones) {
  struct Case {
    const char* status;
    const char* channel;
    const char* target;  // "" for none
    const char* tone;
  };
  // The tone depends on the status alone, so "received" is accent on both channels, while the
  // target of "confirmed" changes with the channel.
  const Case cases[] = {
      {"received", "delivery", "confirmed", "accent"},
      {"confirmed", "delivery", "preparing", "neutral"},
      {"preparing", "delivery", "ready", "warning"},
      {"ready", "delivery", "out_for_delivery", "success"},
      {"out_for_delivery", "delivery", "", "neutral"},
      {"received", "pickup", "confirmed", "accent"},
      {"confirmed", "pickup", "", "neutral"},
      {"delivered", "delivery", "", "success"},
      {"cancelled", "delivery", "", "danger"},
      {"rejected", "delivery", "", "danger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.channel);
    // No target becomes an empty string here, which equals the table's "". The check therefore
    // can't tell none from an empty target.
    EXPECT_EQ(online_step_target(online_order(QString::fromLatin1(c.status), QString::fromLatin1(c.channel))).value_or(QString()),
              QString::fromLatin1(c.target));
    EXPECT_EQ(delivery_tone(QString::fromLatin1(c.status)), QString::fromLatin1(c.tone));
  }
}

TEST(QueueRulesTest, PanesPrepChoicesAndBoardColumns) {
  // The bills segment's available width: screen - 2 x 24 - 88 on a tablet.
  EXPECT_DOUBLE_EQ(queue_pane_width(1280 - 48 - 88), 440);
  // 1280 - 48 - 88 leaves 1144. That is over 900, and its 0.4 share of 457.6 is what the check
  // above sees cut to 440.
  EXPECT_TRUE(queue_two_panes(1280 - 48 - 88, true));
  // 1024 - 48 - 88 leaves 888, just short of 900, so this tablet keeps one pane.
  EXPECT_FALSE(queue_two_panes(1024 - 48 - 88, true));
  EXPECT_TRUE(queue_two_panes(900, true));
  // 0.4 x 900 is exactly 360, so the narrowest two-pane layout already meets the lower bound.
  EXPECT_DOUBLE_EQ(queue_pane_width(900), 360);
  EXPECT_FALSE(queue_two_panes(1200, false));
  EXPECT_DOUBLE_EQ(queue_pane_width(1000), 400);

  EXPECT_EQ(prep_choices(20), (QList<int>{20, 30, 45, 60}));
  EXPECT_EQ(prep_choices(15), (QList<int>{15, 25, 40, 55}));

  // (900 - 48 + 16) / 276 is 3.14, so 3. At 820 it is 2.86, so 2; at 300 it is 0.97, whose floor
  // of 0 is raised to 1.
  EXPECT_EQ(kds_columns(900, false), 3);
  EXPECT_EQ(kds_columns(820, false), 2);
  EXPECT_EQ(kds_columns(300, false), 1);
  EXPECT_EQ(kds_columns(1280, false), 4);
  EXPECT_EQ(kds_columns(1280, true), 1);
}

// The board's tickets keep the published records and mark the lines the answer names voided.
TEST(QueueRulesTest, BoardTicketsMarkTheVoidedLines) {
  core_bridge::KdsBoardTicket answer;
  answer.ticket.id = QStringLiteral("t1");
  for (const char* id : {"a", "b", "c"}) {
    KdsLineView l;
    l.id = QString::fromUtf8(id);
    answer.ticket.items.append(l);
  }
  // "gone" matches no line of the ticket: it must neither add a line nor mark one.
  answer.voided_line_ids = {QStringLiteral("b"), QStringLiteral("gone")};
  const QList<BoardTicket> board = board_tickets({answer});
  ASSERT_EQ(board.size(), 1);
  // The cast compares just the published part, since the board's own lines have no counterpart in
  // the answer.
  EXPECT_EQ(static_cast<const KdsTicketView&>(board[0]), answer.ticket);
  QList<bool> marks;
  for (const BoardLine& l : board[0].lines) marks.append(l.voided);
  EXPECT_EQ(marks, (QList<bool>{false, true, false}));
}

TEST(QueueRulesTest, CardTonesByAgeAndReadiness) {
  BoardLine open;
  open.id = QStringLiteral("l1");
  BoardLine done = open;
  done.bumped = true;
  BoardLine voided = open;
  voided.voided = true;
  BoardTicket t;
  // With a status other than "ready", the results down to the empty ticket come from the lines
  // alone.
  t.status = QStringLiteral("firing");
  t.lines = {open, done};
  EXPECT_FALSE(kds_ticket_ready(t));
  t.lines = {done, done};
  EXPECT_TRUE(kds_ticket_ready(t));
  t.lines = {done, voided};
  EXPECT_TRUE(kds_ticket_ready(t)) << "a voided line is not waited for";
  t.lines = {};
  EXPECT_TRUE(kds_ticket_ready(t));
  t.lines = {open};
  // The status is enough by itself, even with a line still open.
  t.status = QStringLiteral("ready");
  EXPECT_TRUE(kds_ticket_ready(t));

  struct Case {
    bool ready;
    int age;
    const char* tone;
  };
  // Both sides of each limit are here, 4 and 5, then 9 and 10. The last case shows that ready wins
  // over an age that would be danger.
  const Case cases[] = {{false, 0, "accent"},  {false, 4, "accent"},  {false, 5, "warning"},
                        {false, 9, "warning"}, {false, 10, "danger"}, {true, 30, "success"}};
  for (const Case& c : cases) EXPECT_EQ(kds_card_tone(c.ready, c.age), QString::fromLatin1(c.tone)) << c.age;
}

TEST(QueueRulesTest, AgesOnTheServersClock) {
  const std::int64_t noon = utc_ms("2026-03-01T12:00:00Z");
  struct Case {
    const char* created;
    std::int64_t now;
    int skew;
    int age;
  };
  // The skew is added to now before subtracting: 12:00 + 3 - 11:50 gives 13, and a stamp of 12:02
  // is future at skew 0 but 1 minute old at skew 3. An unreadable stamp stays 0 and doesn't turn
  // into the skew.
  const Case cases[] = {
      {"2026-03-01T11:50:00Z", noon, 3, 13},
      {"2026-03-01T11:55:01Z", noon, 0, 4},  // 4 min 59 s
      {"2026-03-01T13:50:00+02:00", noon, 0, 10},
      {"2026-03-01T11:59:59.999999Z", noon, 0, 0},
      {"2026-03-01T12:02:00Z", noon, 0, 0},  // in the future
      {"2026-03-01T12:02:00Z", noon, 3, 1},
      {"", noon, 3, 0},
      {"not a time", noon, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kds_age_minutes(QString::fromLatin1(c.created), c.now, c.skew), c.age) << c.created << " skew " << c.skew;
  }
}

}  // namespace
}  // namespace velto::ui::queue
