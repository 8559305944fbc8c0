/*
 * Turns the core's table states and open bills into what the floor shows and offers.
 * `live_tickets_by_table` picks one bill per table, `urgency_of` ranks table and bill together,
 * and the actions, row order, glyph states and move checks build on that rank. A second group of
 * functions works out geometry: where tables and chairs stand, the plan's scale and what fits
 * inside a table's glyph. The functions keep no state between calls, and those that depend on time
 * are handed `now`, so one refresh should pass the same instant throughout. The `FloorRules`
 * method at the end gives QML the glyph layout as a map.
 */
#include "floor/floor_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::ui::floor {

using core_bridge::FloorTableStateView;
using core_bridge::TicketLineView;
using core_bridge::TicketView;

// The switch has no default label, so a compiler that checks switches can point out a new urgency;
// a value outside the enum falls through to "free".
QString urgency_name(FloorUrgency urgency) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return QStringLiteral("needsClearing");
    case FloorUrgency::foodReady: return QStringLiteral("foodReady");
    case FloorUrgency::seated: return QStringLiteral("seated");
    case FloorUrgency::reserved: return QStringLiteral("reserved");
    case FloorUrgency::free: break;
  }
  return QStringLiteral("free");
}

QString urgency_word_key(FloorUrgency urgency) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return QStringLiteral("tables.needs_clearing");
    // Ready food borrows the ticket's own status word, so table and bill read alike.
    case FloorUrgency::foodReady: return QStringLiteral("ticket.status.ready");
    case FloorUrgency::seated: return QStringLiteral("tables.seated");
    case FloorUrgency::reserved: return QStringLiteral("tables.reserved");
    case FloorUrgency::free: break;
  }
  return QStringLiteral("tables.free");
}

namespace {
// The place of a name is the numeric value of its `FloorAction`, as both lookups below cast
// between the two. An enumerator added or moved must be added or moved here as well.
constexpr const char* kActionNames[] = {"seat",  "takeOrder", "openBill", "charge", "addRound",
                                        "move",  "unseat",    "cleared",  "seatBooking", "noShow",
                                        "walkIn", "voidBill", "history"};
}

// There is no range check: the value must be a real enumerator with a name in the table.
QString action_name(FloorAction action) { return QString::fromLatin1(kActionNames[static_cast<int>(action)]); }

// Matches the whole name, case included; an unknown or empty name gives nullopt, which the caller
// has to handle.
std::optional<FloorAction> action_from_name(const QString& name) {
  for (int i = 0; i < static_cast<int>(std::size(kActionNames)); ++i)
    if (name == QLatin1String(kActionNames[i])) return static_cast<FloorAction>(i);
  return std::nullopt;
}

// A bill counts as live in these three states; any other status leaves its table without a bill.
bool is_live_ticket(const TicketView& ticket) {
  return ticket.status == u"open" || ticket.status == u"queued" || ticket.status == u"ready";
}

// The first live bill in the list's order wins its table: with a and b both on t1 and a listed
// first, t1 maps to a. Bills without a table are left out.
QHash<QString, TicketView> live_tickets_by_table(const QList<TicketView>& tickets) {
  QHash<QString, TicketView> live;
  for (const TicketView& t : tickets)
    if (t.table_id && is_live_ticket(t) && !live.contains(*t.table_id)) live.insert(*t.table_id, t);
  return live;
}

// The checks run from the strongest sign to the weakest and the first that holds decides, so their
// order is the rule. `ticket` may be null and should be the table's live bill.
FloorUrgency urgency_of(const FloorTableStateView& table, const TicketView* ticket, Instant now) {
  // A bill outranks the table's own status: a table marked dirty with a live bill still shows as
  // seated or ready.
  if (ticket) return ticket->ready ? FloorUrgency::foodReady : FloorUrgency::seated;
  if (table.held_order_id) return FloorUrgency::seated;
  if (table.status == u"seated") return FloorUrgency::seated;
  if (table.booking_id && table.booking_status == QStringLiteral("seated")) return FloorUrgency::seated;
  // Stands after the signs of guests and before the booking, so a dirty table with a booking due
  // has to be cleared before it shows as reserved.
  if (table.status == u"dirty") return FloorUrgency::needsClearing;
  if (!table.booking_id || table.booking_status != QStringLiteral("confirmed")) return FloorUrgency::free;
  const auto from = frame::parse_instant(table.held_from.value_or(QString()));
  // A booking whose start is missing or cannot be read never reserves the table.
  if (!from) return FloorUrgency::free;
  // The start itself already counts: held from 19:00, the table is free at 18:59 and reserved at
  // 19:00 sharp.
  return *from > now ? FloorUrgency::free : FloorUrgency::reserved;
}

// How long the guests have been there, or nullopt when the table is not occupied or no start time
// can be read.
std::optional<Duration> seated_for_of(const FloorTableStateView& table, const TicketView* ticket, Instant now,
                                      bool occupied) {
  if (!occupied) return std::nullopt;
  QString since;
  // The first time that is not empty decides, the table's own before the bill's opening.
  for (const std::optional<QString>& t : {table.seated_at, table.occupied_since,
                                          ticket ? std::optional<QString>(ticket->opened_at) : std::nullopt})
    if (t && !t->isEmpty()) {
      since = *t;
      break;
    }
  const auto from = frame::parse_instant(since);
  if (!from) return std::nullopt;
  // A start slightly ahead of this device's clock gives zero, not a negative wait.
  return std::max<Duration>(0, now - *from);
}

// The actions in the order they are offered.
QList<FloorAction> actions_of(FloorUrgency urgency, bool has_ticket, bool is_teller) {
  using A = FloorAction;
  switch (urgency) {
    case FloorUrgency::needsClearing: return {A::cleared, A::history};
    case FloorUrgency::reserved: return {A::seatBooking, A::noShow, A::walkIn, A::history};
    case FloorUrgency::free: return {A::seat, A::history};
    case FloorUrgency::seated:
    case FloorUrgency::foodReady: break;
  }
  // Reached for a seated table without a bill, as `urgency_of` answers foodReady only with one.
  // There is nothing to charge or void yet, and unseating is still possible.
  if (!has_ticket) return {A::takeOrder, A::move, A::unseat, A::openBill, A::history};
  QList<FloorAction> acts;
  // Charging comes first, but for tellers alone; others start with another round.
  if (is_teller) acts << A::charge;
  acts << A::addRound << A::move << A::openBill << A::voidBill << A::history;
  return acts;
}

// The one action a list row offers directly. Ready food offers the charge to a teller and nothing
// to anyone else; seated and free tables have no shortcut.
std::optional<FloorAction> list_quick_action(FloorUrgency urgency, bool has_ticket, bool is_teller) {
  switch (urgency) {
    case FloorUrgency::needsClearing: return FloorAction::cleared;
    case FloorUrgency::foodReady:
      if (has_ticket && is_teller) return FloorAction::charge;
      return std::nullopt;
    case FloorUrgency::reserved: return FloorAction::seatBooking;
    case FloorUrgency::seated:
    case FloorUrgency::free: return std::nullopt;
  }
  return std::nullopt;
}

// The priced bill's total when there is one, else the plain subtotal; 0 without a ticket.
qint64 bill_amount_of(const TicketView* ticket) {
  if (!ticket) return 0;
  return ticket->bill ? ticket->bill->total : ticket->subtotal;
}

// The parts come in reading order: guests or seats, server, customer, booked guest. Whatever is
// unknown is left out, so the list may be short but has no empty entries.
QStringList list_detail_parts(const FloorRow& row, const CountedText& counted) {
  QStringList parts;
  const FloorTableStateView& t = row.table;
  const TicketView* bill = row.bill();
  int guests = t.party_size.value_or(0);
  // A party size below 1 means not known, so the bill's own guest count is tried next.
  if (guests < 1 && bill) guests = bill->guest_count.value_or(0);
  if (is_occupied(row.urgency)) {
    // An occupied table with no known count says nothing here; it does not fall back to its seats.
    if (guests >= 1) parts << counted(QStringLiteral("tables.guest_count"), guests);
  } else {
    parts << counted(QStringLiteral("tables.seat_count"), t.seats);
  }
  if (const auto server = server_of(bill)) parts << *server;
  QString guest = bill && bill->customer_name ? bill->customer_name->trimmed() : QString();
  // The held order's name stands in when the bill has no customer or a blank one.
  if (guest.isEmpty()) guest = t.held_order_name.value_or(QString()).trimmed();
  if (!guest.isEmpty()) parts << guest;
  if (row.urgency == FloorUrgency::reserved && t.guest_name && !t.guest_name->isEmpty()) parts << *t.guest_name;
  return parts;
}

// Null ticket, missing name and a name of blanks all give nullopt, so callers can append the
// result without a further check.
std::optional<QString> server_of(const TicketView* ticket) {
  if (!ticket || !ticket->opened_by_name) return std::nullopt;
  const QString name = ticket->opened_by_name->trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

// A sort key that puts numbers in order of value: "T2" becomes "t000002" and "T10" becomes
// "t000010", so T2 comes first, where plain text would put T10 first.
QString natural_label(const QString& label) {
  // ASCII digits only: an Arabic-Indic digit is a letter here.
  static const QRegularExpression pattern(QStringLiteral("^([^0-9]*)([0-9]+)(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
  const QString trimmed = label.trimmed();
  const QRegularExpressionMatch m = pattern.match(trimmed);
  if (!m.hasMatch()) return label.toLower();
  // Only the first run of digits is padded. A run longer than six is kept whole, so order by value
  // holds up to six digits.
  return m.captured(1).toLower() + m.captured(2).rightJustified(6, u'0') + m.captured(3).toLower();
}

// Joins each table with its live bill and sorts the rows for the list. `live` is expected from
// `live_tickets_by_table`; a table missing from it simply has no bill.
QList<FloorRow> build_floor_rows(const QList<FloorTableStateView>& tables, const QHash<QString, TicketView>& live,
                                 Instant now) {
  // Carries the label key and the seated time beside the row, so they are worked out once per
  // table and not in each comparison.
  struct Keyed {
    FloorRow row;
    QString key;
    std::optional<Duration> seated;
  };
  QList<Keyed> keyed;
  keyed.reserve(tables.size());
  for (const FloorTableStateView& table : tables) {
    Keyed k;
    k.row.table = table;
    const auto it = live.constFind(table.id);
    // Must come before the urgency below, which reads the bill from the row.
    if (it != live.constEnd()) k.row.ticket = *it;
    k.row.urgency = urgency_of(table, k.row.bill(), now);
    k.key = natural_label(table.label);
    k.seated = k.row.seated_for(now);
    keyed.append(std::move(k));
  }
  // Urgency first, in the enum's order, then time, then label. The sort is stable, so tables with
  // equal labels keep the order they came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.row.urgency != b.row.urgency) return a.row.urgency < b.row.urgency;
    // Time matters to tables in use or waiting to be cleared; free and reserved ones go straight
    // to the label.
    if (a.row.urgency != FloorUrgency::free && a.row.urgency != FloorUrgency::reserved && a.seated != b.seated) {
      // The longest stay first: 50 minutes stands above 20.
      if (a.seated && b.seated) return *a.seated > *b.seated;
      // Exactly one of the two has a time here, and it goes first. Answering the same way round
      // for both orders is what keeps the comparison valid for the sort.
      return a.seated.has_value();
    }
    return QString::compare(a.key, b.key) < 0;
  });
  QList<FloorRow> rows;
  rows.reserve(keyed.size());
  for (Keyed& k : keyed) rows.append(std::move(k.row));
  return rows;
}

// Keeps the order of `rows`, so sorted rows stay sorted.
QList<FloorRow> needs_attention(const QList<FloorRow>& rows, Instant now) {
  QList<FloorRow> out;
  for (const FloorRow& row : rows) {
    switch (row.urgency) {
      case FloorUrgency::needsClearing:
      case FloorUrgency::foodReady:
      case FloorUrgency::reserved: out.append(row); break;
      case FloorUrgency::seated:
        // A seated table joins after a full 45 minutes; an unknown time counts as zero and keeps
        // it out.
        if (seated_for_of(row.table, row.bill(), now, true).value_or(0) >= 45 * frame::kNanosPerMinute) out.append(row);
        break;
      case FloorUrgency::free: break;
    }
  }
  return out;
}

// Whole minutes, rounded down: 59 seconds read "0m", and 65 minutes with the words "h" and "m"
// read "1h 05m". The padding keeps the minutes two digits wide once there are hours.
QString format_seated_for(Duration duration, const QString& hours_word, const QString& minutes_word) {
  const qint64 m = duration / frame::kNanosPerMinute;
  const qint64 h = m / 60;
  if (m < 1) return QStringLiteral("0") + minutes_word;
  if (h < 1) return QString::number(m) + minutes_word;
  return QString::number(h) + hours_word + u' ' + QString::number(m - 60 * h).rightJustified(2, u'0') + minutes_word;
}

// At least one column, however narrow the canvas; `spread_tables` divides by this number.
int spread_columns(double canvas_width) {
  return std::max(1, static_cast<int>(std::floor((canvas_width - kSpreadMargin) / kSpreadPitch)));
}

// Tables saved on the same spot would cover one another, so they are laid out in a grid below the
// rest, while a table alone on its spot stays put. The result has one place per table in the
// input's order, which `floor_bounds` relies on.
QList<QPointF> spread_tables(const QList<FloorTableStateView>& tables, double canvas_width) {
  // Positions are compared after rounding to whole units, so 9.8 and 10.2 count as the same spot.
  auto key = [](const FloorTableStateView& t) {
    return QString::number(std::round(t.pos_x), 'f', 0) + u':' + QString::number(std::round(t.pos_y), 'f', 0);
  };
  QHash<QString, int> counts;
  for (const FloorTableStateView& t : tables) ++counts[key(t)];
  // The grid's top edge: one margin below the lowest table that keeps its place, or the margin
  // alone when none does.
  double base = kSpreadMargin;
  for (const FloorTableStateView& t : tables)
    if (counts.value(key(t)) < 2) base = std::max(base, t.pos_y + t.height + kSpreadMargin);
  const int columns = spread_columns(canvas_width);
  QList<QPointF> places;
  places.reserve(tables.size());
  int i = 0;
  for (const FloorTableStateView& t : tables) {
    if (counts.value(key(t)) < 2) {
      places.append(QPointF(t.pos_x, t.pos_y));
      continue;
    }
    // `i` counts the tables placed in the grid, not those in the list. With three columns the
    // fifth one (i = 4) lands in the second column of the second row.
    places.append(QPointF(kSpreadMargin + kSpreadPitch * (i % columns), base + kSpreadPitch * (i / columns)));
    ++i;
  }
  return places;
}

// The area the plan has to show, with a margin of 22 on each side. A 60 by 80 table at the origin
// has its centre at (30, 40) and a reach of 50, which gives (-42, -32) and a size of 144 by 144.
QRectF floor_bounds(const QList<FloorTableStateView>& tables, const QList<QPointF>& places) {
  // Without tables the infinities below would never be replaced, so a fixed area is answered
  // instead.
  if (tables.isEmpty()) return QRectF(0, 0, 1000, 700);
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (qsizetype i = 0; i < tables.size(); ++i) {
    const FloorTableStateView& t = tables[i];
    // `places` may be shorter than `tables`, or empty; the saved position then serves.
    const QPointF at = i < places.size() ? places[i] : QPointF(t.pos_x, t.pos_y);
    const double cx = at.x() + t.width / 2, cy = at.y() + t.height / 2;
    // Half the diagonal reaches the corners at any angle, so a table turned about its centre stays
    // inside the bounds.
    const double r = std::sqrt(t.width * t.width + t.height * t.height) / 2;
    min_x = std::min(min_x, cx - r);
    max_x = std::max(max_x, cx + r);
    min_y = std::min(min_y, cy - r);
    max_y = std::max(max_y, cy + r);
  }
  return QRectF(min_x - 22, min_y - 22, std::max(1.0, max_x - min_x + 44), std::max(1.0, max_y - min_y + 44));
}

// Tables with a zero or negative side are passed over, as they would drive the minimum scale up
// without limit; 80 is answered when none has a size.
double smallest_table_edge(const QList<FloorTableStateView>& tables) {
  double smallest = 0;
  for (const FloorTableStateView& t : tables) {
    const double edge = std::min(t.width, t.height);
    if (edge > 0 && (smallest == 0 || edge < smallest)) smallest = edge;
  }
  return smallest > 0 ? smallest : 80;
}

// Fits the bounds into the view, then caps the scale at 1.6, then raises it so the smallest table
// edge is drawn at 44 or more. For 1000 by 700 in a 500 by 500 view the fit is 0.5, but an edge of
// 80 needs 44 / 80, so 0.55 is used.
double plan_scale(const QRectF& bounds, double width, double height, double smallest_edge) {
  double scale = 1;
  if (bounds.width() > 0 && width > 0) scale = width / bounds.width();
  if (height > 0 && bounds.height() > 0) scale = std::min(scale, height / bounds.height());
  scale = std::min(scale, 1.6);
  // Applied last, so it beats both the fit and the cap: the plan can come out larger than the
  // view, and an edge of 20 gives 2.2.
  return std::max(scale, 44 / (smallest_edge > 0 ? smallest_edge : 80));
}

SeatMetrics seat_metrics(double width, double height) {
  SeatMetrics m;
  m.length = std::clamp(0.26 * std::min(width, height), 10.0, 28.0);
  m.depth = 0.42 * m.length;
  return m;
}

// Shares the chairs out by side length, opposite sides alike. Six at 120 by 60: half is 3, of
// which 3 * 120 / 180 = 2 go on top, giving 2, 2, 1, 1 for top, bottom, left and right.
SideCounts side_counts(int seats, double width, double height) {
  // A table with no size has no share of chairs per side (and 0 / 0 is no count).
  if (seats < 1 || seats > 12 || !(width + height > 0)) return {};
  const int half = seats / 2;
  const int top = std::clamp(static_cast<int>(std::round(half * width / (width + height))), 0, half);
  const bool wide = width >= height, odd = seats % 2 == 1;
  // An odd chair goes to the right of a wide or square table and to the bottom of a tall one: five
  // at 120 by 60 give 1, 1, 1, 2.
  return {top, top + (odd && !wide ? 1 : 0), half - top, half - top + (odd && wide ? 1 : 0)};
}

// The angle and centre of each chair in the table's own, unrotated coordinates; those above or
// left of it are negative. Fewer than 1 or more than 12 seats draw no chairs.
QList<SeatSlot> seat_slots(const QString& shape, int seats, double width, double height) {
  QList<SeatSlot> places;
  if (seats < 1 || seats > 12) return places;
  const SeatMetrics m = seat_metrics(width, height);
  // From the table's edge to the middle of a chair.
  const double off = m.gap + m.depth / 2;
  if (shape == u"circle") {
    for (int i = 0; i < seats; ++i) {
      // Starts at the top and goes round in equal steps; on screen y grows downwards, hence the
      // quarter turn taken off. The angle below adds it back, so the first chair stands at 0
      // degrees.
      const double theta = 2 * std::numbers::pi * i / seats - std::numbers::pi / 2;
      places.append({theta * 180 / std::numbers::pi + 90, width / 2 + std::cos(theta) * (width / 2 + off),
                    height / 2 + std::sin(theta) * (height / 2 + off)});
    }
    return places;
  }
  const SideCounts sides = side_counts(seats, width, height);
  // Chairs sit in the middle of equal shares of a side: two stand at a quarter and three quarters.
  // A side with no chairs skips its loop, so `k` is never 0.
  auto along = [](int j, int k) { return (j + 0.5) / k; };
  for (int j = 0; j < sides.top; ++j) places.append({0, along(j, sides.top) * width, -off});
  for (int j = 0; j < sides.bottom; ++j) places.append({0, along(j, sides.bottom) * width, height + off});
  for (int j = 0; j < sides.left; ++j) places.append({90, -off, along(j, sides.left) * height});
  for (int j = 0; j < sides.right; ++j) places.append({90, width + off, along(j, sides.right) * height});
  return places;
}

// Neutral below 45 minutes, warning from 45, danger from 90; an unknown wait counts as none.
QString wait_tone(std::optional<Duration> waited) {
  const qint64 minutes = waited.value_or(0) / frame::kNanosPerMinute;
  if (minutes >= 90) return QStringLiteral("danger");
  if (minutes >= 45) return QStringLiteral("warning");
  return QStringLiteral("neutral");
}

// An area taller than wide gives the pane 42% of its height. Otherwise, a square included, it
// takes 35% of the width held between 340 and 440: 800 gives 340, 1200 gives 420 and 1400 gives
// 440.
FloorPane floor_pane(double width, double height) {
  if (height > width) return {true, 0.42 * height};
  return {false, std::clamp(0.35 * width, 340.0, 440.0)};
}

bool table_needs_clearing(const FloorTableStateView& table) { return table.status == u"dirty"; }

// Copies what the table is and where it stands, and leaves bookings, held orders, party and times
// at their defaults. A new layout field has to be added here, or the table would lose it when
// shown free.
FloorTableStateView table_shown_free(const FloorTableStateView& table) {
  FloorTableStateView free;
  free.id = table.id;
  free.section_id = table.section_id;
  free.label = table.label;
  free.seats = table.seats;
  free.shape = table.shape;
  free.pos_x = table.pos_x;
  free.pos_y = table.pos_y;
  free.width = table.width;
  free.height = table.height;
  free.rotation = table.rotation;
  free.status = QStringLiteral("free");
  return free;
}

// Looks at the booking alone, so it also holds for a table with guests on it; `urgency_of` is the
// one that ranks the two. The start counts as due in both and should stay that way.
bool table_is_reserved(const FloorTableStateView& table, Instant now) {
  if (!table.booking_id || table.booking_status != QStringLiteral("confirmed")) return false;
  const auto from = frame::parse_instant(table.held_from.value_or(QString()));
  return from && *from <= now;
}

// Free and occupied tables both qualify; those to be cleared or reserved do not, nor does the
// source itself.
bool table_is_move_target(const FloorTableStateView& table, const QString& source_id, const TicketView* ticket,
                          Instant now) {
  if (table.id == source_id) return false;
  const FloorUrgency u = urgency_of(table, ticket, now);
  return u != FloorUrgency::needsClearing && u != FloorUrgency::reserved;
}

// The reason a move is turned down, or nullopt when it may go ahead.
std::optional<QString> move_refusal_key(const FloorTableStateView& target, const QString& source_id,
                                        const TicketView* ticket, Instant now) {
  if (target.id == source_id) return QStringLiteral("err.move_same");
  if (table_is_move_target(target, source_id, ticket, now)) return std::nullopt;
  // What is left here is either to be cleared or reserved. As `urgency_of` asks for dirty before
  // it looks at the booking, a table that is both gets the dirty message.
  if (table_needs_clearing(target)) return QStringLiteral("err.move_dirty");
  return QStringLiteral("err.move_booked");
}

QString glyph_state_name(GlyphState state) {
  switch (state) {
    case GlyphState::free: return QStringLiteral("free");
    case GlyphState::seated: return QStringLiteral("seated");
    case GlyphState::bill: return QStringLiteral("bill");
    case GlyphState::ready: return QStringLiteral("ready");
    case GlyphState::needsClearing: return QStringLiteral("needsClearing");
    case GlyphState::reserved: return QStringLiteral("reserved");
    case GlyphState::held: return QStringLiteral("held");
  }
  return QStringLiteral("free");
}

// Tries the names of `glyph_state_name` instead of keeping a second list of texts; a new state
// still has to join this loop to be found.
std::optional<GlyphState> glyph_state_from_name(const QString& name) {
  for (GlyphState s : {GlyphState::free, GlyphState::seated, GlyphState::bill, GlyphState::ready,
                       GlyphState::needsClearing, GlyphState::reserved, GlyphState::held})
    if (glyph_state_name(s) == name) return s;
  return std::nullopt;
}

GlyphState glyph_state_of(const FloorTableStateView& table, const TicketView* ticket, Instant now) {
  switch (urgency_of(table, ticket, now)) {
    case FloorUrgency::needsClearing: return GlyphState::needsClearing;
    case FloorUrgency::foodReady: return GlyphState::ready;
    // Seated without a bill comes from a held order, the table's status or a seated booking.
    case FloorUrgency::seated: return ticket ? GlyphState::bill : GlyphState::seated;
    case FloorUrgency::reserved: return GlyphState::reserved;
    case FloorUrgency::free: break;
  }
  // "held" counts only once nothing stronger applies, so a held table whose booking is due shows
  // as reserved.
  return table.status == u"held" ? GlyphState::held : GlyphState::free;
}

// The word key, the tone and the icon of a state. Seated and bill share word and tone, and the
// icon alone tells them apart.
FloorStatus floor_status_of(GlyphState state) {
  switch (state) {
    case GlyphState::free: return {QStringLiteral("tables.free"), QStringLiteral("neutral"), QStringLiteral("hollow")};
    case GlyphState::seated: return {QStringLiteral("tables.seated"), QStringLiteral("accent"), QStringLiteral("users")};
    case GlyphState::bill: return {QStringLiteral("tables.seated"), QStringLiteral("accent"), QStringLiteral("receipt")};
    case GlyphState::ready: return {QStringLiteral("bill.ready"), QStringLiteral("success"), QStringLiteral("checkCircle")};
    case GlyphState::needsClearing:
      return {QStringLiteral("tables.needs_clearing"), QStringLiteral("danger"), QStringLiteral("sparkle")};
    case GlyphState::reserved:
      return {QStringLiteral("tables.reserved"), QStringLiteral("warning"), QStringLiteral("calendar")};
    case GlyphState::held: return {QStringLiteral("tables.held_res"), QStringLiteral("warning"), QStringLiteral("lock")};
  }
  return {};
}

// The buttons for the selected table. The first text of each is an action name that
// `action_from_name` knows, so a renamed action must change here too.
QList<InspectorControl> inspector_controls(GlyphState state, bool has_arrivals, bool can_charge, bool is_teller) {
  using C = InspectorControl;
  const QString primary = QStringLiteral("primary"), secondary = QStringLiteral("secondary"), ghost = QStringLiteral("ghost");
  const QString seat = QStringLiteral("seat");
  switch (state) {
    case GlyphState::free:
    case GlyphState::held: {
      // Both buttons carry the same action; the last flag marks the one that goes on to the order.
      QList<C> out{C{seat, QStringLiteral("floor.seat_and_order"), primary, QStringLiteral("receipt"), 0, true},
                   C{seat, QStringLiteral("floor.seat"), secondary, QStringLiteral("users")}};
      if (has_arrivals)
        out << C{QStringLiteral("seatBooking"), QStringLiteral("floor.seat_booking_here"), ghost, QStringLiteral("calendar")};
      return out;
    }
    case GlyphState::needsClearing:
      return {C{QStringLiteral("cleared"), QStringLiteral("floor.cleared"), primary, QStringLiteral("check")}};
    case GlyphState::reserved:
      return {C{QStringLiteral("seatBooking"), QStringLiteral("tables.seat_booking"), primary, QStringLiteral("users")},
              C{QStringLiteral("noShow"), QStringLiteral("tables.no_show"), secondary, QString(), 1},
              C{QStringLiteral("walkIn"), QStringLiteral("floor.walk_in_here"), ghost, QString(), 1}};
    case GlyphState::seated:
      return {C{QStringLiteral("takeOrder"), QStringLiteral("floor.take_order"), primary, QStringLiteral("receipt")},
              C{QStringLiteral("move"), QStringLiteral("floor.move"), secondary, QStringLiteral("move")},
              C{QStringLiteral("openBill"), QStringLiteral("floor.open_bill"), ghost, QString(), 1},
              C{QStringLiteral("unseat"), QStringLiteral("floor.unseat"), ghost, QString(), 1}};
    case GlyphState::bill:
    case GlyphState::ready: {
      QList<C> out;
      if (can_charge) out << C{QStringLiteral("charge"), QStringLiteral("sell.charge"), primary, QStringLiteral("check"), 0, false, true};
      // Another round is the main button for those who are not tellers. For a teller it stays
      // secondary, even when `can_charge` is false and the charge button is missing.
      out << C{QStringLiteral("addRound"), QStringLiteral("tables.add_round"), is_teller ? secondary : primary, QStringLiteral("plus"), 1}
          << C{QStringLiteral("move"), QStringLiteral("floor.move"), secondary, QStringLiteral("move"), 1}
          << C{QStringLiteral("openBill"), QStringLiteral("floor.open_bill"), ghost, QStringLiteral("receipt"), 2}
          << C{QStringLiteral("voidBill"), QStringLiteral("bill.void_bill"), ghost, QStringLiteral("trash"), 2};
      return out;
    }
  }
  return {};
}

// Like `list_detail_parts`, with the count typed while seating, the booking's time and the bill's
// reference added. `booking_time` comes ready to show.
QStringList inspector_detail_parts(const FloorTableStateView& table, const TicketView* ticket, GlyphState state,
                                   int pending_covers, const CountedText& counted, const QString& booking_time) {
  QStringList parts;
  int guests = table.party_size.value_or(0);
  if (guests < 1 && ticket) guests = ticket->guest_count.value_or(0);
  // The last resort: no party size, no count on the bill and 4 typed while seating show four
  // guests.
  if (guests < 1) guests = pending_covers;
  const bool occupied = state == GlyphState::seated || state == GlyphState::bill || state == GlyphState::ready;
  if (occupied && guests >= 1) parts << counted(QStringLiteral("tables.guest_count"), guests);
  if (!occupied) parts << counted(QStringLiteral("tables.seat_count"), table.seats);
  if (const auto server = server_of(ticket)) parts << *server;
  QString name = ticket && ticket->customer_name ? ticket->customer_name->trimmed() : QString();
  if (name.isEmpty()) name = table.held_order_name.value_or(QString()).trimmed();
  // The booking's guest is used in any state here, but only when neither the bill nor the held
  // order gives a name.
  if (name.isEmpty()) name = table.guest_name.value_or(QString()).trimmed();
  if (!name.isEmpty()) parts << name;
  if (state == GlyphState::reserved && !booking_time.isEmpty()) parts << booking_time;
  if (ticket && ticket->ticket_ref && !ticket->ticket_ref->isEmpty()) parts << *ticket->ticket_ref;
  return parts;
}

// Follows the order of `urgency_of`: guests, clearing, booking, then held. It does not look at the
// held order itself, so the caller has to count one in `has_order`.
QString status_word_key(const FloorTableStateView& table, bool has_order, Instant now) {
  if (has_order || table.status == u"seated" ||
      (table.booking_id && table.booking_status == QStringLiteral("seated")))
    return QStringLiteral("tables.seated");
  if (table_needs_clearing(table)) return QStringLiteral("tables.needs_clearing");
  if (table_is_reserved(table, now)) return QStringLiteral("tables.reserved");
  if (table.status == u"held") return QStringLiteral("tables.held_res");
  return QStringLiteral("tables.free");
}

// --- the glyph ---

double glyph_size(double base, double scale, double low, double high) { return std::clamp(base * scale, low, high); }

// A guess from the number of characters, without measuring the font: "12:30" at size 12 comes to 5
// * 12 * 0.56 + 12 = 45.6, or 60.6 with a glyph.
double chip_width_estimate(const QString& text, double font, bool with_glyph) {
  qsizetype chars = 0;
  for (const QChar c : text)
    if (c.unicode() < 0x2066 || c.unicode() > 0x2069) ++chars;
  return static_cast<double>(chars) * font * 0.56 + 12 + (with_glyph ? font + 3 : 0);
}

// Decides what fits inside a table: the label is always counted, then icon and chips take what
// height is left. A square 80 by 80 table at scale 1 has 74 - 20.7 = 53.3 to share; a chip takes
// 23, so a bill shows two, while a reserved table gives 16 to its icon first and shows one.
GlyphContent glyph_content(GlyphState state, double width, double height, bool round, double scale,
                           const QList<GlyphChip>& offered, bool covers_known) {
  GlyphContent c;
  c.label_size = glyph_size(18, scale, 14, 26);
  c.chip_font = glyph_size(12, scale, 11, 14);
  c.chip_height = c.chip_font + 9;
  c.icon_size = glyph_size(14, scale, 12, 18);
  c.gap = std::clamp(scale * 2, 2.0, 4.0);
  c.corner = glyph_size(10, scale, 6, 16);
  c.badge = glyph_size(22, scale, 18, 26);
  // 0.2929 is 1 - 1/√2, the distance from a circle's bounding box to the square inscribed in it,
  // so a corner badge sits on the rim.
  c.inset_x = round ? width / 2 * 0.2929 : 0;
  c.inset_y = round ? height / 2 * 0.2929 : 0;
  const double box_height = (round ? 0.8 * height : height) - 6;
  c.box_width = std::max(0.0, (round ? 0.86 * width : width) - 8);
  c.box_height = std::max(0.0, box_height);
  c.label_width = std::max(0.0, (round ? 0.7071 * width : width) - 8);
  // Starts from the unclamped height, so on a tiny table it goes negative and neither icon nor
  // chips are added.
  double room = box_height - 1.15 * c.label_size;
  const double icon_row = c.gap + c.icon_size;
  // For these states the icon tells more than the chips, so its room is taken before theirs.
  const bool icon_first =
      state == GlyphState::needsClearing || state == GlyphState::reserved || state == GlyphState::held;
  if (icon_first && room >= icon_row) {
    c.icon = true;
    room -= icon_row;
  }
  for (const GlyphChip& chip : offered) {
    if (room < c.gap + c.chip_height) continue;
    // A chip that is too wide is skipped without using any room, so a narrower one after it may
    // still be shown.
    if (chip_width_estimate(chip.text, c.chip_font, !chip.glyph.isEmpty()) > c.box_width) continue;
    c.chips.append(chip);
    room -= c.gap + c.chip_height;
  }
  // The icon stands in for a missing guest count, and only in room the chips have left over.
  if ((state == GlyphState::seated || state == GlyphState::bill) && !covers_known && room >= icon_row) c.icon = true;
  return c;
}

// The keys are those `chips_of` reads back; the two must change together.
QVariantList chips_variant(const QList<GlyphChip>& chips) {
  QVariantList out;
  for (const GlyphChip& c : chips)
    out.append(QVariantMap{{QStringLiteral("text"), c.text},
                           {QStringLiteral("glyph"), c.glyph},
                           {QStringLiteral("tone"), c.tone},
                           {QStringLiteral("strong"), c.strong},
                           {QStringLiteral("mono"), c.mono}});
  return out;
}

QList<GlyphChip> chips_of(const QVariantList& chips) {
  QList<GlyphChip> out;
  for (const QVariant& v : chips) {
    const QVariantMap m = v.toMap();
    GlyphChip c;
    c.text = m.value(QStringLiteral("text")).toString();
    c.glyph = m.value(QStringLiteral("glyph")).toString();
    // A missing or empty tone keeps the chip's default instead of blanking it.
    if (const QString tone = m.value(QStringLiteral("tone")).toString(); !tone.isEmpty()) c.tone = tone;
    c.strong = m.value(QStringLiteral("strong")).toBool();
    c.mono = m.value(QStringLiteral("mono")).toBool();
    out.append(c);
  }
  return out;
}

// `glyph_content` for QML. An unknown state name is laid out as free, and the returned keys are
// what the QML side reads, so renaming one breaks it without a compile error.
QVariantMap FloorRules::glyphContent(const QString& state, const QVariantList& chips, double width, double height,
                                     bool round, double scale, bool coversKnown) const {
  const GlyphContent c = glyph_content(glyph_state_from_name(state).value_or(GlyphState::free), width, height, round,
                                       scale, chips_of(chips), coversKnown);
  return {{QStringLiteral("labelSize"), c.label_size}, {QStringLiteral("chipFont"), c.chip_font},
          {QStringLiteral("chipHeight"), c.chip_height}, {QStringLiteral("iconSize"), c.icon_size},
          {QStringLiteral("gap"), c.gap},               {QStringLiteral("corner"), c.corner},
          {QStringLiteral("badge"), c.badge},           {QStringLiteral("boxWidth"), c.box_width},
          {QStringLiteral("boxHeight"), c.box_height},  {QStringLiteral("labelWidth"), c.label_width},
          {QStringLiteral("insetX"), c.inset_x},        {QStringLiteral("insetY"), c.inset_y},
          {QStringLiteral("icon"), c.icon},             {QStringLiteral("chips"), chips_variant(c.chips)}};
}

}  // namespace velto::ui::floor
