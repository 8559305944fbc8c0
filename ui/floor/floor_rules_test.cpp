// The floor's pure rules as tables.
#include "floor/floor_rules.h"
#include "floor/bill_rules.h"

#include <gtest/gtest.h>

namespace velto::ui::floor {
namespace {

using core_bridge::FloorTableStateView;
using core_bridge::TicketLineView;
using core_bridge::TicketView;

// Stands in for the current time in these tests: the rules take the time as an argument, so a
// stamp such as 09:10 in the data is 50 minutes ago. The literal has to parse, since the result is
// dereferenced at once.
const Instant kTen = *frame::parse_instant(u"2026-03-01T10:00:00Z");
// Instants are counted in nanoseconds, so minutes are multiplied by this before they are compared
// with or taken from one.
constexpr qint64 kMin = frame::kNanosPerMinute;

// The plainest table: free, with no booking, held order or time set, so a test changes only the
// fields its rule reads. The label equals the id, which lets the sorting tests compare labels.
FloorTableStateView table(const QString& id, const QString& status = QStringLiteral("free")) {
  FloorTableStateView t;
  t.id = id;
  t.label = id;
  t.status = status;
  t.seats = 4;
  t.width = 80;
  t.height = 80;
  return t;
}

// The table's own status stays "free", so a reserved or seated result can come only from the
// booking fields. The held-from text goes in as given, which lets a case pass one that does not
// parse.
FloorTableStateView booked(const QString& id, const QString& booking_status, const QString& held_from) {
  FloorTableStateView t = table(id);
  t.booking_id = QStringLiteral("b-") + id;
  t.booking_status = booking_status;
  t.held_from = held_from;
  return t;
}

// Readiness is a flag apart from the status word: bill("T2", "ready") has the word but not the
// flag. The opening time is thirty minutes before kTen, and each bill of one table gets the same
// id.
TicketView bill(const QString& table_id, const QString& status = QStringLiteral("open"), bool ready = false) {
  TicketView t;
  t.id = QStringLiteral("k-") + table_id;
  t.table_id = table_id;
  t.status = status;
  t.ready = ready;
  t.opened_at = QStringLiteral("2026-03-01T09:30:00Z");
  return t;
}

// The cases pin which fact wins when several hold: a ready bill over a live one, a live bill over
// the dirty status, and a held order or seated booking over the free status.
TEST(FloorRulesTest, UrgencyOfATable) {
  FloorTableStateView held = table("T1");
  held.held_order_id = QStringLiteral("d1");
  const TicketView open = bill("T1"), ready = bill("T1", "open", true);
  // A null ticket means the table has no bill. The pointers refer to the locals above, which have
  // to outlive the loop.
  const struct {
    const char* name;
    FloorTableStateView table;
    const TicketView* ticket;
    FloorUrgency urgency;
  } cases[] = {
      {"dirty with a live bill is seated", table("T1", "dirty"), &open, FloorUrgency::seated},
      {"a ready bill", table("T1", "dirty"), &ready, FloorUrgency::foodReady},
      {"a held order on a free table", held, nullptr, FloorUrgency::seated},
      {"seated status", table("T1", "seated"), nullptr, FloorUrgency::seated},
      {"a seated booking on a free table", booked("T1", "seated", ""), nullptr, FloorUrgency::seated},
      {"dirty", table("T1", "dirty"), nullptr, FloorUrgency::needsClearing},
      {"booking due in a second", booked("T1", "confirmed", "2026-03-01T10:00:01Z"), nullptr, FloorUrgency::free},
      {"booking due now", booked("T1", "confirmed", "2026-03-01T10:00:00Z"), nullptr, FloorUrgency::reserved},
      {"due now in another zone", booked("T1", "confirmed", "2026-03-01T11:00:00+01:00"), nullptr,
       FloorUrgency::reserved},
      {"due half a second ago", booked("T1", "confirmed", "2026-03-01T09:59:59.5Z"), nullptr, FloorUrgency::reserved},
      {"unreadable held-from", booked("T1", "confirmed", "at ten"), nullptr, FloorUrgency::free},
      {"a cancelled booking", booked("T1", "cancelled", "2026-03-01T09:00:00Z"), nullptr, FloorUrgency::free},
      {"plain free", table("T1"), nullptr, FloorUrgency::free},
  };
  // The booking's bound is inclusive: held from 10:00:00 is reserved at ten, from 10:00:01 still
  // free. Instants are compared, not texts, so 11:00+01:00 is also due now.
  for (const auto& c : cases) EXPECT_EQ(urgency_of(c.table, c.ticket, kTen), c.urgency) << c.name;

  // Only open, queued and ready bills are live; the first live one of a table counts.
  QList<TicketView> tickets{bill("T1", "paid"), bill("T1", "voided"), bill("T1", "queued"), bill("T2", "ready")};
  // The three bills of T1 share the id k-T1; a name of its own shows that the queued one was
  // picked, not the paid or voided one before it.
  tickets[2].id = QStringLiteral("live");
  const auto live = live_tickets_by_table(tickets);
  // For a missing key value() gives a default ticket, so a lost T1 fails this comparison instead
  // of crashing.
  EXPECT_EQ(live.value("T1").id, "live");
  EXPECT_TRUE(live.contains("T2"));
  EXPECT_FALSE(is_live_ticket(bill("T1", "closed")));
}

// The start is looked for in seated_at, then occupied_since, then the bill's opened_at. Here
// occupied_since gives 10:00 − 9:10 = 50 minutes, where the bill would give 30.
TEST(FloorRulesTest, TimeSeatedAndItsText) {
  FloorTableStateView t = table("T1", "seated");
  t.occupied_since = QStringLiteral("2026-03-01T09:10:00Z");
  const TicketView open = bill("T1");
  EXPECT_EQ(seated_for_of(t, &open, kTen, true), 50 * kMin);  // occupiedSince before openedAt
  t.seated_at = QStringLiteral("");
  EXPECT_EQ(seated_for_of(t, &open, kTen, true), 50 * kMin);  // empty counts as absent
  t.seated_at = QStringLiteral("2026-03-01T10:05:00Z");
  // This also shows that seated_at comes first: had occupied_since been used, the result would
  // still be 50 minutes.
  EXPECT_EQ(seated_for_of(t, &open, kTen, true), 0);  // a clock ahead of ours is no negative time
  // With the last argument false there is no time, whatever stamps the table and bill carry.
  EXPECT_EQ(seated_for_of(t, &open, kTen, false), std::nullopt);
  // With no stamp and no bill the answer is no value, which differs from the 0 of a party just
  // seated.
  EXPECT_EQ(seated_for_of(table("T2"), nullptr, kTen, true), std::nullopt);

  // Seconds are cut off, not rounded (59 s is 0M). Past an hour the minutes take two digits, and
  // hours run on past a day, so 26 hours stay 26H.
  const struct {
    qint64 seconds;
    const char* text;
  } texts[] = {{0, "0M"}, {59, "0M"}, {45 * 60, "45M"}, {65 * 60, "1H 05M"}, {26 * 3600, "26H 00M"}};
  for (const auto& c : texts)
    EXPECT_EQ(format_seated_for(c.seconds * frame::kNanosPerSecond, "H", "M"), QString::fromUtf8(c.text));
}

// The lists are compared with their order, so moving an action within a list fails the test as
// much as dropping it.
TEST(FloorRulesTest, ActionsByUrgencyAndBill) {
  using A = FloorAction;
  // Without a bill a seated table offers takeOrder and unseat; with one, addRound and voidBill
  // take their place. Charge appears in the teller's row and is absent from the row where teller
  // is false.
  const struct {
    FloorUrgency urgency;
    bool ticket;
    bool teller;
    QList<FloorAction> acts;
  } cases[] = {
      {FloorUrgency::needsClearing, false, true, {A::cleared, A::history}},
      {FloorUrgency::reserved, false, true, {A::seatBooking, A::noShow, A::walkIn, A::history}},
      {FloorUrgency::free, false, true, {A::seat, A::history}},
      {FloorUrgency::seated, false, true, {A::takeOrder, A::move, A::unseat, A::openBill, A::history}},
      {FloorUrgency::foodReady, true, true, {A::charge, A::addRound, A::move, A::openBill, A::voidBill, A::history}},
      {FloorUrgency::seated, true, false, {A::addRound, A::move, A::openBill, A::voidBill, A::history}},
  };
  for (const auto& c : cases) EXPECT_EQ(actions_of(c.urgency, c.ticket, c.teller), c.acts) << urgency_name(c.urgency).toStdString();
  // Each action's name has to lead back to the same action. The loop counts from 0 to history, so
  // it relies on history being the last enumerator and on the values having no gaps; one added
  // after it would not be tested.
  for (int i = 0; i <= static_cast<int>(A::history); ++i)
    EXPECT_EQ(action_from_name(action_name(static_cast<A>(i))), static_cast<A>(i));

  TicketView named = bill("T1");
  // The name is trimmed before use, and one of spaces alone counts as no name.
  named.opened_by_name = QStringLiteral("  Sam ");
  EXPECT_EQ(server_of(&named), "Sam");
  named.opened_by_name = QStringLiteral("   ");
  EXPECT_EQ(server_of(&named), std::nullopt);
}

TEST(FloorRulesTest, RowsSortByUrgencyTimeAndNaturalLabel) {
  // Labels are trimmed and lowercased and runs of digits are padded to six, so T2 sorts before
  // T10, where plain text would put T10 first. Seven digits stay whole, and a digit outside 0–9 is
  // left as it is.
  const struct {
    const char* label;
    const char* key;
  } keys[] = {{"T2", "t000002"}, {"T10", "t000010"}, {" Bar 3 ", "bar 000003"}, {"bar 3", "bar 000003"},
              {"Patio", "patio"},  {"T1234567x", "t1234567x"}, {"T٣", "t٣"}};
  for (const auto& c : keys) EXPECT_EQ(natural_label(QString::fromUtf8(c.label)), QString::fromUtf8(c.key)) << c.label;

  // Negative minutes leave seated_at unset, which makes a seated table whose time is unknown.
  auto seated = [](const QString& id, int minutes) {
    FloorTableStateView t = table(id, "seated");
    if (minutes >= 0) t.seated_at = frame::date_time_of(kTen - minutes * kMin).toString(Qt::ISODate);
    return t;
  };
  // The tables stand in mixed order on purpose, so the expected order can come only from the sort.
  const QList<FloorTableStateView> tables{table("T10"), seated("T7", -1), seated("T10b", 20), table("T2"),
                                          seated("T3", 50), table("D1", "dirty"), seated("T20", 20),
                                          booked("R1", "confirmed", "2026-03-01T09:00:00Z")};
  QStringList order;
  for (const FloorRow& row : build_floor_rows(tables, {}, kTen)) order << row.table.label;
  // Clearing comes first, then the seated tables from the longest wait: T3 at 50 minutes, then
  // T10b and T20, tied at 20 and settled by label, then T7 with no time. The reserved R1 follows,
  // and the free tables end the list, T2 before T10.
  EXPECT_EQ(order, QStringList({"D1", "T3", "T10b", "T20", "T7", "R1", "T2", "T10"}));
}

TEST(FloorRulesTest, NeedsAttentionFromFortyFiveMinutes) {
  // Takes seconds, not minutes, so that a case can stand one second short of the limit.
  auto seated_for = [](const QString& id, qint64 seconds) {
    FloorTableStateView t = table(id, "seated");
    t.seated_at = frame::date_time_of(kTen - seconds * frame::kNanosPerSecond).toString(Qt::ISODate);
    return t;
  };
  const QList<FloorTableStateView> tables{seated_for("In", 45 * 60), seated_for("Out", 45 * 60 - 1),
                                          table("Free"), table("Dirty", "dirty"), table("NoTime", "seated")};
  // Keyed by table id. This bill opened only 30 minutes before kTen, so its table is kept for
  // being ready, not for its wait.
  const QHash<QString, TicketView> live{{"Ready", bill("Ready", "open", true)}};
  QList<FloorTableStateView> with_ready = tables;
  with_ready << table("Ready");
  QStringList kept;
  for (const FloorRow& row : needs_attention(build_floor_rows(with_ready, live, kTen), kTen)) kept << row.table.label;
  // Exactly 45 minutes is in and 44:59 is out. A free table and a seated one without a time are
  // left out too, and the order by urgency survives the filter.
  EXPECT_EQ(kept, QStringList({"Dirty", "Ready", "In"}));
}

TEST(FloorRulesTest, BillRoundsAreRunsOfOneNumber) {
  auto line = [](int round, const char* fired) {
    TicketLineView l;
    l.round_number = round;
    l.round_fired_at = QString::fromUtf8(fired);
    return l;
  };
  // Lines numbered 1, 1, 2, 1 give three rounds, not two: a number that comes back after another
  // starts a new round, so the lines keep the bill's order.
  const auto rounds = bill_rounds({line(1, "a"), line(1, "b"), line(2, "c"), line(1, "d")}, QStringLiteral("en"));
  ASSERT_EQ(rounds.size(), 3);
  EXPECT_EQ(rounds[0].number, 1);
  EXPECT_EQ(rounds[0].lines.size(), 2);
  EXPECT_EQ(rounds[0].fired_at, "a");  // the round's first line's
  EXPECT_EQ(rounds[1].number, 2);
  EXPECT_EQ(rounds[2].number, 1);
  EXPECT_EQ(rounds[2].fired_at, "d");
  EXPECT_TRUE(bill_rounds({}, QStringLiteral("en")).isEmpty());
}

TEST(FloorRulesTest, SpreadingBoundsAndScale) {
  FloorTableStateView a = table("A"), b = table("B"), c = table("C");
  // Positions are compared after rounding: 100.4 and 99.6 both become 100, and 50.2 becomes 50, so
  // A and B count as stacked and are both laid out anew.
  a.pos_x = 100.4, a.pos_y = 50;
  b.pos_x = 99.6, b.pos_y = 50.2;  // both round to 100:50
  c.pos_x = 300.7, c.pos_y = 10;   // alone: kept as it is
  // The places come back in the order of the tables passed in, moved or not, so an index fits both
  // lists.
  const auto places = spread_tables({a, b, c}, 1000);
  ASSERT_EQ(places.size(), 3);
  EXPECT_EQ(places[0], QPointF(16, 106));  // under the lowest kept table: 10 + 80 + 16
  // One column is 120 wide, an 80 table and a gap of 40, so the second stands at 16 + 120.
  EXPECT_EQ(places[1], QPointF(136, 106));
  EXPECT_EQ(places[2], QPointF(300.7, 10));
  EXPECT_EQ(spread_tables({a, b}, 100)[1], QPointF(16, 136));  // one column
  // A width of 100 is less than one step of 120 but still gives one column; at 1000 eight steps
  // take 960.
  EXPECT_EQ(spread_columns(100), 1);
  EXPECT_EQ(spread_columns(1000), 8);

  // A floor without tables still gets an area with a size, so a scale can be worked out from it.
  EXPECT_EQ(floor_bounds({}, {}), QRectF(0, 0, 1000, 700));
  FloorTableStateView square = table("S");
  square.width = 30, square.height = 40;  // half diagonal 25
  // The box is centred on the table's middle (15, 20) and reaches 25 + 22 = 47 each way, so it is
  // 94 wide and high. Using the half diagonal leaves room for the table at any turn.
  EXPECT_EQ(floor_bounds({square}, {QPointF(0, 0)}), QRectF(15 - 25 - 22, 20 - 25 - 22, 94, 94));

  FloorTableStateView small = table("s"), flat = table("f");
  small.width = 40, small.height = 60;
  flat.width = 0, flat.height = 50;
  // The flat table has no width and is skipped; counting it would make the smallest edge 0. With
  // no sized table left, the answer falls back to 80.
  EXPECT_EQ(smallest_table_edge({small, flat}), 40);
  EXPECT_EQ(smallest_table_edge({flat}), 80);
  // Fitting gives the smaller of 400 / 1600 and 600 / 800, which is 0.25, but the smallest table
  // has to stay 44 pixels on screen.
  EXPECT_DOUBLE_EQ(plan_scale(QRectF(0, 0, 1600, 800), 400, 600, 40), 1.1);  // 0.25 raised to 44 / 40
  // Fitting alone would allow 400 / 100 = 4; the scale stops at 1.6.
  EXPECT_DOUBLE_EQ(plan_scale(QRectF(0, 0, 100, 100), 400, 600, 80), 1.6);
  // A height of 0 sets no limit, so the width alone gives 500 / 1000 = 0.5, raised to 44 / 80.
  EXPECT_DOUBLE_EQ(plan_scale(QRectF(0, 0, 1000, 2000), 500, 0, 80), 0.55);  // unbounded height
}

TEST(FloorRulesTest, ChairsAroundATable) {
  // The sides are top, bottom, left, right. Chairs are drawn for 1 to 12 seats; 13 or 0 gives
  // none. A single chair goes to the right.
  const struct {
    int seats;
    double width, height;
    SideCounts sides;
  } cases[] = {
      {12, 200, 100, {4, 4, 2, 2}}, {3, 100, 100, {1, 1, 0, 1}}, {5, 80, 120, {1, 2, 1, 1}},
      {1, 100, 50, {0, 0, 0, 1}},   {13, 100, 100, {}},          {0, 100, 100, {}},
      {4, 0, 0, {}},  // no size: no chairs, not 0 / 0
      {1, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seats);
    EXPECT_EQ(side_counts(c.seats, c.width, c.height), c.sides);
    const SideCounts& s = c.sides;
    // The slots have to add up to the side counts, so the two functions cannot drift apart.
    EXPECT_EQ(seat_slots("rect", c.seats, c.width, c.height).size(), s.top + s.bottom + s.left + s.right);
  }
  const SeatMetrics m = seat_metrics(40, 40);
  // The length is 0.26 of the 40 edge and the depth 0.42 of that length. The length is held within
  // 10 and 28, as the next two cases show.
  EXPECT_DOUBLE_EQ(m.length, 10.4);
  EXPECT_DOUBLE_EQ(m.depth, 4.368);
  EXPECT_DOUBLE_EQ(seat_metrics(500, 500).length, 28);
  EXPECT_DOUBLE_EQ(seat_metrics(0, 0).length, 10);
  const auto round = seat_slots("circle", 4, 100, 100);
  ASSERT_EQ(round.size(), 4);
  // A chair's centre stands 4 beyond the table's edge plus half its own depth.
  const double off = 4 + seat_metrics(100, 100).depth / 2;
  // Chairs go clockwise from the top: y grows downwards, so the first, at angle 0, has a negative
  // y, and the second stands to the right.
  const double angles[] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(round[i].angle, angles[i], 1e-9);
  EXPECT_NEAR(round[0].x, 50, 1e-9);
  EXPECT_NEAR(round[0].y, -off, 1e-9);
  EXPECT_NEAR(round[1].x, 100 + off, 1e-9);
  const auto sides = seat_slots("rect", 3, 100, 100);
  EXPECT_NEAR(sides[2].x, 100 + off, 1e-9);  // top, bottom, right
  EXPECT_EQ(sides[2].angle, 90);
}

TEST(FloorRulesTest, WaitTonesPaneAndPairs) {
  // Both limits belong to the higher tone: 45 minutes is already a warning and 90 already danger.
  EXPECT_EQ(wait_tone(44 * kMin + 59 * frame::kNanosPerSecond), "neutral");
  EXPECT_EQ(wait_tone(45 * kMin), "warning");
  EXPECT_EQ(wait_tone(89 * kMin), "warning");
  EXPECT_EQ(wait_tone(90 * kMin), "danger");
  EXPECT_EQ(wait_tone(std::nullopt), "neutral");
  EXPECT_FALSE(detail_pairs(355));
  EXPECT_TRUE(detail_pairs(356));
  // The upright window puts the pane below at 0.42 of its height. Beside the floor it takes 0.35
  // of the width, held within 340 and 440: 1000 gives 350, 900 would give 315 and is raised, 1280
  // would give 448 and is cut.
  const struct {
    double w, h;
    bool below;
    double extent;
  } panes[] = {{800, 1280, true, 537.6}, {1280, 800, false, 440}, {1000, 800, false, 350}, {900, 800, false, 340}};
  for (const auto& c : panes) {
    const FloorPane p = floor_pane(c.w, c.h);
    EXPECT_EQ(p.below, c.below) << c.w;
    EXPECT_DOUBLE_EQ(p.extent, c.extent) << c.w;
  }
}

TEST(FloorRulesTest, MoveRulesAndStatusWords) {
  const TicketView open = bill("D");
  // No refusal means the party may move there. "S" is the table it leaves; a refusal is the key of
  // a text, not the text itself.
  const struct {
    const char* name;
    FloorTableStateView target;
    const TicketView* ticket;
    std::optional<QString> refusal;
  } cases[] = {
      {"own table", table("S"), nullptr, QStringLiteral("err.move_same")},
      {"free", table("F"), nullptr, std::nullopt},
      {"dirty with a live bill swaps", table("D", "dirty"), &open, std::nullopt},
      {"dirty", table("D", "dirty"), nullptr, QStringLiteral("err.move_dirty")},
      {"booking still to come", booked("B", "confirmed", "2026-03-01T10:30:00Z"), nullptr, std::nullopt},
      {"booking come", booked("B", "confirmed", "2026-03-01T10:00:00Z"), nullptr, QStringLiteral("err.move_booked")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(move_refusal_key(c.target, "S", c.ticket, kTen), c.refusal) << c.name;
    // The yes-or-no answer has to agree with the refusal key, or a table could look open and then
    // refuse the move.
    EXPECT_EQ(table_is_move_target(c.target, "S", c.ticket, kTen), !c.refusal) << c.name;
  }
  // The flag says that a live bill stands on the table; it outranks the dirty status here as it
  // does in urgency_of.
  EXPECT_EQ(status_word_key(table("T", "dirty"), true, kTen), "tables.seated");
  EXPECT_EQ(status_word_key(table("T", "dirty"), false, kTen), "tables.needs_clearing");
  EXPECT_EQ(status_word_key(booked("T", "confirmed", "2026-03-01T09:00:00Z"), false, kTen), "tables.reserved");
  EXPECT_EQ(status_word_key(table("T", "held"), false, kTen), "tables.held_res");
  EXPECT_EQ(status_word_key(table("T"), false, kTen), "tables.free");
}

TEST(FloorRulesTest, TheGlyphFitsItsSizesBoxAndChips) {
  // A round table 100 × 100 at scale 1.
  const GlyphContent round = glyph_content(GlyphState::free, 100, 100, true, 1, {}, false);
  EXPECT_DOUBLE_EQ(round.box_width, 78);
  EXPECT_DOUBLE_EQ(round.box_height, 74);
  EXPECT_NEAR(round.label_width, 62.71, 1e-9);
  // The inset is 0.14645 of the side, leaving 70.71, and the label gets 8 less. The exact square
  // root would give 14.6447 and miss the 1e-9 tolerance, so the rounded factor counts.
  EXPECT_NEAR(round.inset_x, 14.645, 1e-9);
  EXPECT_NEAR(round.inset_y, 14.645, 1e-9);
  // Sizes follow the scale within their bounds; a rectangle's corners are not pulled in.
  const struct {
    // Sizes stop at both ends: a label of 18 would be 9 at half scale and 36 at double, but is
    // held at 14 and 26.
    double scale, label, font, icon, gap, corner, badge;
  } sizes[] = {{1, 18, 12, 14, 2, 10, 22}, {0.5, 14, 11, 12, 2, 6, 18}, {2, 26, 14, 18, 4, 16, 26}};
  for (const auto& c : sizes) {
    const GlyphContent g = glyph_content(GlyphState::free, 100, 80, false, c.scale, {}, false);
    EXPECT_DOUBLE_EQ(g.label_size, c.label) << c.scale;
    EXPECT_DOUBLE_EQ(g.chip_font, c.font) << c.scale;
    EXPECT_DOUBLE_EQ(g.chip_height, c.font + 9) << c.scale;
    EXPECT_DOUBLE_EQ(g.icon_size, c.icon) << c.scale;
    EXPECT_DOUBLE_EQ(g.gap, c.gap) << c.scale;
    EXPECT_DOUBLE_EQ(g.corner, c.corner) << c.scale;
    EXPECT_DOUBLE_EQ(g.badge, c.badge) << c.scale;
    EXPECT_EQ(g.inset_x, 0);
  }
  // Twelve characters at 12: 92.64, with a glyph 107.64; the direction isolates are not counted.
  EXPECT_NEAR(chip_width_estimate(QStringLiteral("123456789012"), 12, false), 92.64, 1e-9);
  // An icon adds a fixed 15 to the width of the text.
  EXPECT_NEAR(chip_width_estimate(QStringLiteral("123456789012"), 12, true), 107.64, 1e-9);
  EXPECT_NEAR(chip_width_estimate(QStringLiteral("\u2066123456789012\u2069"), 12, false), 92.64, 1e-9);
  // A chip too wide for the box is dropped and the next one still tried.
  const GlyphChip wide{QStringLiteral("123456789012"), QString(), QStringLiteral("neutral")};
  const GlyphChip wait{QStringLiteral("50m"), QStringLiteral("clock"), QStringLiteral("warning")};
  // The wide chip needs 92.64, more than the whole 90 of this table, so only the later, shorter
  // one stays; at 120 both fit.
  const GlyphContent narrow = glyph_content(GlyphState::bill, 90, 90, false, 1, {wide, wait}, true);
  ASSERT_EQ(narrow.chips.size(), 1);
  EXPECT_EQ(narrow.chips.first(), wait);
  EXPECT_EQ(glyph_content(GlyphState::bill, 120, 90, false, 1, {wide, wait}, true).chips.size(), 2);
}

TEST(FloorRulesTest, TheGlyphsIconRowByStateAndRoom) {
  const GlyphChip chip{QStringLiteral("50m"), QStringLiteral("clock"), QStringLiteral("neutral")};
  // Room under the label at 90 high, scale 1: 84 − 20.7 = 63.3; an icon row takes 16, a chip 23.
  const struct {
    GlyphState state;
    double height;
    QList<GlyphChip> chips;
    bool covers;
    bool icon;
    qsizetype shown;
  } cases[] = {
      {GlyphState::needsClearing, 90, {chip}, false, true, 1},
      {GlyphState::reserved, 90, {}, false, true, 0},  // no booking chip, the icon still shows
      {GlyphState::held, 40, {chip}, false, false, 0},  // no room: neither
      {GlyphState::held, 50, {chip}, false, true, 0},   // room for the icon, then none for the chip
      {GlyphState::seated, 90, {chip}, false, true, 1},
      {GlyphState::seated, 90, {chip}, true, false, 1},   // guests known: the badge says it
      {GlyphState::bill, 90, {chip, chip}, false, true, 2},
      {GlyphState::bill, 62, {chip, chip}, false, false, 1},  // the chip took the room
      {GlyphState::ready, 90, {chip}, false, false, 1},
      {GlyphState::free, 90, {chip}, false, false, 1},
  };
  for (const auto& c : cases) {
    const GlyphContent g = glyph_content(c.state, 90, c.height, false, 1, c.chips, c.covers);
    EXPECT_EQ(g.icon, c.icon) << glyph_state_name(c.state).toStdString() << " " << c.height;
    EXPECT_EQ(g.chips.size(), c.shown) << glyph_state_name(c.state).toStdString() << " " << c.height;
  }
}

}  // namespace
}  // namespace velto::ui::floor
