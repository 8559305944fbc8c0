// The floor's pure rules, shared by the plan, the list, the worklist, the detail pane, the picker and
// the bill: how urgent a table is, how long its party has sat, which acts it offers, in which order
// tables are listed, which need staff, a bill's rounds, the plan's spreading, bounds and scale, the
// chairs around a table, a wait's tone, the side pane's size and the party-move rules. No state, no
// core; times are instants (frame/instant.h), durations nanoseconds.
//
// | rule                | gives                                                                 |
// |---------------------|-----------------------------------------------------------------------|
// | urgency_of          | live bill: foodReady (ready) or seated; held order, status "seated" or|
// |                     | a seated booking: seated; "dirty": needsClearing; a confirmed booking |
// |                     | whose held-from has come (that instant included): reserved; else free |
// | seated_for_of       | now - first of seatedAt, occupiedSince, the bill's openedAt; never    |
// |                     | negative; none when not occupied or nothing reads                     |
// | actions_of          | by urgency and bill (table below); history always last               |
// | list_quick_action   | the list row's one act: cleared (to clear), charge (food ready, a     |
// |                     | teller, a live bill), seatBooking (reserved); none on any other row   |
// | bill_amount_of      | the breakdown's total, else the subtotal; 0 without a bill (the floor |
// |                     | shows an amount only from 1)                                          |
// | list_detail_parts   | guests (occupied, from 1) or seats (not occupied), waiter, the bill's |
// |                     | or held order's name, a reserved row's booking name                   |
// | build_floor_rows    | by urgency, then longest seated (not free/reserved), then the natural |
// |                     | label ("T2" before "T10")                                             |
// | needs_attention     | needsClearing, foodReady, reserved, and seated for 45 minutes or more |
// | format_seated_for   | 0M, 45M, 1H 05M, 26H 00M                                              |
// | spread_tables       | tables sharing a rounded spot laid out in rows of 120 under the rest  |
// | plan_scale          | fit, at most 1.6, at least 44 / the smallest table edge               |
// | seat_slots          | round: equal angles from the top; else by the sides' share; no chairs |
// |                     | below 1 or above 12 seats, nor for a table with no size               |
// | wait_tone           | under 45 minutes neutral, to 89 warning, 90 and over danger           |
// | floor_pane          | below the content, 42 % high, when taller than wide; else beside it,  |
// |                     | 35 % wide within 340..440                                              |
// | move_refusal_key    | err.move_same, none for a target, err.move_dirty, err.move_booked      |
//
// Acts offered:
// | urgency                | bill | acts                                                            |
// |------------------------|------|-----------------------------------------------------------------|
// | needsClearing          | -    | cleared, history                                                |
// | reserved               | -    | seatBooking, noShow, walkIn, history                            |
// | free                   | -    | seat, history                                                   |
// | seated, foodReady      | none | takeOrder, move, unseat, openBill, history                      |
// | seated, foodReady      | live | charge (tellers only), addRound, move, openBill, voidBill, history|
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "frame/instant.h"

namespace velto::ui::floor {

using frame::Instant;
using Duration = qint64;  // nanoseconds

enum class FloorUrgency { needsClearing, foodReady, seated, reserved, free };
QString urgency_name(FloorUrgency urgency);
// The list's word of an urgency: "tables.needs_clearing", "ticket.status.ready", "tables.seated",
// "tables.reserved", "tables.free".
QString urgency_word_key(FloorUrgency urgency);

enum class FloorAction { seat, takeOrder, openBill, charge, addRound, move, unseat, cleared, seatBooking, noShow,
                         walkIn, voidBill, history };
QString action_name(FloorAction action);
std::optional<FloorAction> action_from_name(const QString& name);

bool is_live_ticket(const core_bridge::TicketView& ticket);
// The first live ticket of each table, by table id.
QHash<QString, core_bridge::TicketView> live_tickets_by_table(const QList<core_bridge::TicketView>& tickets);

FloorUrgency urgency_of(const core_bridge::FloorTableStateView& table, const core_bridge::TicketView* ticket,
                        Instant now);
inline bool is_occupied(FloorUrgency u) { return u == FloorUrgency::seated || u == FloorUrgency::foodReady; }
std::optional<Duration> seated_for_of(const core_bridge::FloorTableStateView& table,
                                      const core_bridge::TicketView* ticket, Instant now, bool occupied);
QList<FloorAction> actions_of(FloorUrgency urgency, bool has_ticket, bool is_teller);
// The bill's waiter, trimmed; none without a bill or a name.
std::optional<QString> server_of(const core_bridge::TicketView* ticket);
// The list row's quick act: a free table is never seated from the list (its guests are asked first).
std::optional<FloorAction> list_quick_action(FloorUrgency urgency, bool has_ticket, bool is_teller);
qint64 bill_amount_of(const core_bridge::TicketView* ticket);

struct FloorRow {
  core_bridge::FloorTableStateView table;
  std::optional<core_bridge::TicketView> ticket;
  FloorUrgency urgency = FloorUrgency::free;
  const core_bridge::TicketView* bill() const { return ticket ? &*ticket : nullptr; }
  std::optional<Duration> seated_for(Instant now) const { return seated_for_of(table, bill(), now, is_occupied(urgency)); }
};

QString natural_label(const QString& label);
QList<FloorRow> build_floor_rows(const QList<core_bridge::FloorTableStateView>& tables,
                                 const QHash<QString, core_bridge::TicketView>& live, Instant now);
QList<FloorRow> needs_attention(const QList<FloorRow>& rows, Instant now);
// A count with its noun: the plural family's text for the count ("tables.guest_count", 2 ->
// "2 guests"), as `Texts::counted` gives it.
using CountedText = std::function<QString(const QString& key, qint64 count)>;
// The list row's detail after its elapsed text: the guests ("tables.guest_count") or the seats
// ("tables.seat_count"), the waiter, the guest's name, a reserved row's booking name; each only
// when present.
QStringList list_detail_parts(const FloorRow& row, const CountedText& counted);


QString format_seated_for(Duration duration, const QString& hours_word, const QString& minutes_word);

// --- the plan ---
inline constexpr double kSpreadPitch = 120;
inline constexpr double kSpreadMargin = 16;
int spread_columns(double canvas_width);
// Where each table is drawn in plan units, in input order.
QList<QPointF> spread_tables(const QList<core_bridge::FloorTableStateView>& tables, double canvas_width);
// The plan's bounds over the tables at `places`: every turn of a table fits, 22 around.
QRectF floor_bounds(const QList<core_bridge::FloorTableStateView>& tables, const QList<QPointF>& places);
double smallest_table_edge(const QList<core_bridge::FloorTableStateView>& tables);
// The plan's scale in a space `width` x `height` (height <= 0: unbounded).
double plan_scale(const QRectF& bounds, double width, double height, double smallest_edge);

// --- chairs ---
struct SeatMetrics {
  double gap = 4;
  double length = 0;
  double depth = 0;
};
SeatMetrics seat_metrics(double width, double height);
struct SeatSlot {
  double angle = 0;
  double x = 0;
  double y = 0;
};
QList<SeatSlot> seat_slots(const QString& shape, int seats, double width, double height);
// The number of chairs on the top, bottom, left and right of a table that is not round.
struct SideCounts {
  int top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const SideCounts&) const = default;
};
SideCounts side_counts(int seats, double width, double height);

// "neutral", "warning" or "danger".
QString wait_tone(std::optional<Duration> waited);

struct FloorPane {
  bool below = false;
  double extent = 0;  // its height when below, else its width
};
FloorPane floor_pane(double width, double height);
// The detail pane's buttons go two abreast from this width.
inline bool detail_pairs(double width) { return width >= 356; }

// --- moves ---
bool table_needs_clearing(const core_bridge::FloorTableStateView& table);
bool table_is_reserved(const core_bridge::FloorTableStateView& table, Instant now);
// The table shown as free (its place, size and shape, nothing of its party or booking), to seat
// walk-in guests at a reserved table.
core_bridge::FloorTableStateView table_shown_free(const core_bridge::FloorTableStateView& table);
bool table_is_move_target(const core_bridge::FloorTableStateView& table, const QString& source_id,
                          const core_bridge::TicketView* ticket, Instant now);
std::optional<QString> move_refusal_key(const core_bridge::FloorTableStateView& target, const QString& source_id,
                                        const core_bridge::TicketView* ticket, Instant now);
// The status word's key of a table: seated with an order on it, "seated" status or a seated
// booking; needs clearing; reserved; held; else free.
QString status_word_key(const core_bridge::FloorTableStateView& table, bool has_order, Instant now);

// --- the inspector ---
// How a table is drawn and inspected: by urgency; a seated table with a bill is `bill`, a free one
// with status "held" is `held`.
enum class GlyphState { free, seated, bill, ready, needsClearing, reserved, held };
QString glyph_state_name(GlyphState state);
std::optional<GlyphState> glyph_state_from_name(const QString& name);
GlyphState glyph_state_of(const core_bridge::FloorTableStateView& table, const core_bridge::TicketView* ticket,
                          Instant now);
// The inspector's status pill of a glyph state.
struct FloorStatus {
  QString key, tone, glyph;
};
FloorStatus floor_status_of(GlyphState state);
// One of the inspector's buttons: the act it reports, its text key, variant and glyph; `pair` > 0
// puts it beside the other control of that pair (two abreast from 356 wide); `take_order` seats
// and opens the order; `amount` shows the bill's amount at its end.
struct InspectorControl {
  QString action, key, variant, glyph;
  int pair = 0;
  bool take_order = false, amount = false;
};
// | state           | controls                                                                  |
// |-----------------|---------------------------------------------------------------------------|
// | free, held      | seat and order (primary), seat; "floor.seat_booking_here" with arrivals   |
// | needsClearing   | cleared                                                                   |
// | reserved        | seat booking; no-show and walk-in (a pair)                                |
// | seated          | take order, move; open bill and unseat (a pair)                           |
// | bill, ready     | charge (a teller's; its amount), then add round (primary for a waiter)   |
// |                 | and move, then open bill and void bill (pairs)                            |
QList<InspectorControl> inspector_controls(GlyphState state, bool has_arrivals, bool can_charge, bool is_teller);
// The inspector's detail line: guests (occupied) or seats, the waiter, the guest's name, a reserved
// table's booking time (`booking_time`, already formatted; empty: none) and the bill's reference.
QStringList inspector_detail_parts(const core_bridge::FloorTableStateView& table, const core_bridge::TicketView* ticket,
                                   GlyphState state, int pending_covers, const CountedText& counted,
                                   const QString& booking_time);

// --- the glyph ---
// One chip a table's glyph offers: its text, optional glyph, tone ("neutral", "accent", "success",
// "warning", "danger"), strong (the bill's amount) and mono (number type).
struct GlyphChip {
  QString text, glyph, tone = QStringLiteral("neutral");
  bool strong = false, mono = false;
  bool operator==(const GlyphChip&) const = default;
};
// A size of the glyph at the plan's scale: base × scale within low..high.
double glyph_size(double base, double scale, double low, double high);
// A chip's estimated width at font size `font`: its characters (the direction isolates U+2066 to
// U+2069 not counted) × font × 0.56 + 12, and font + 3 more with a glyph.
double chip_width_estimate(const QString& text, double font, bool with_glyph);
// What a glyph of `width` × `height` on-screen pixels draws inside its table:
// - sizes: label L 18, chip font F 12, icon G 14 (each × scale within 14..26, 11..14, 12..18), chip
//   height F + 9, gap S 2 × scale within 2..4; corner radius 10 × scale within 6..16; badge D 22 ×
//   scale within 18..26, pulled in on a round table by half its size × 0.2929 on each axis;
// - the content box: (round ? 0.86 W : W) − 8 by (round ? 0.8 H : H) − 6; the label at most
//   (round ? 0.7071 W : W) − 8 wide;
// - the room under the label (box height − 1.15 L): a table to clear, reserved or held takes its
//   icon row first (S + G) when it fits; then each chip in order that fits both the room (S + chip
//   height) and the box's width, a chip that does not fit dropped and the later ones still tried;
//   a seated table or one with a bill shows its icon only when it still fits after the chips and
//   no guest count is known; a free table or food ready never shows it.
struct GlyphContent {
  double label_size = 0, chip_font = 0, chip_height = 0, icon_size = 0, gap = 0, corner = 0, badge = 0;
  double box_width = 0, box_height = 0, label_width = 0, inset_x = 0, inset_y = 0;
  bool icon = false;
  QList<GlyphChip> chips;
};
GlyphContent glyph_content(GlyphState state, double width, double height, bool round, double scale,
                           const QList<GlyphChip>& offered, bool covers_known);
QVariantList chips_variant(const QList<GlyphChip>& chips);
QList<GlyphChip> chips_of(const QVariantList& chips);

// The floor's rules for QML.
class FloorRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // glyph_content as QML reads it: {labelSize, chipFont, chipHeight, iconSize, gap, corner, badge,
  // boxWidth, boxHeight, labelWidth, insetX, insetY, icon, chips}.
  Q_INVOKABLE QVariantMap glyphContent(const QString& state, const QVariantList& chips, double width, double height,
                                       bool round, double scale, bool coversKnown) const;
};

}  // namespace velto::ui::floor
