#include "floor/floor_tables.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "floor/bill_rules.h"

namespace velto::ui::floor {

namespace api = core_bridge::api;
using core_bridge::FloorTableStateView;
using core_bridge::TicketView;

QString counted_text(const QString& key, qint64 count) { return Texts::instance()->counted(key, count); }

Look look_of(FloorUrgency u) {
  switch (u) {
    case FloorUrgency::needsClearing: return {"sparkles", "danger"};
    case FloorUrgency::foodReady: return {"checkmark.circle", "success"};
    case FloorUrgency::seated: return {"person.2", "accent"};
    case FloorUrgency::reserved: return {"calendar", "warning"};
    case FloorUrgency::free: break;
  }
  return {"table", "neutral"};
}

namespace {

// The chips a table's glyph offers, in the order they are tried.
QList<GlyphChip> glyph_chips_of(GlyphState state, const TableItem& item, const QString& waited) {
  const QString neutral = QStringLiteral("neutral");
  const GlyphChip wait{waited, QStringLiteral("clock"), item.wait_tone};
  const GlyphChip amount{ltr(group_amount(item.amount_minor)), QString(), neutral, true, true};
  const QString held = item.held_name.trimmed();
  QList<GlyphChip> chips;
  switch (state) {
    case GlyphState::free: chips << GlyphChip{QString::number(item.seats), QStringLiteral("users"), neutral}; break;
    case GlyphState::seated:
      if (!waited.isEmpty()) chips << wait;
      if (!held.isEmpty()) chips << GlyphChip{held, QString(), neutral};
      break;
    case GlyphState::bill:
    case GlyphState::ready:
      if (item.amount_minor >= 1) chips << amount;
      if (!waited.isEmpty()) chips << wait;
      break;
    case GlyphState::needsClearing:
      chips << GlyphChip{Texts::instance()->tr(item.status_key), QString(), QStringLiteral("danger")};
      break;
    case GlyphState::reserved:
      if (!item.booking_text.isEmpty()) chips << GlyphChip{item.booking_text, QString(), QStringLiteral("warning")};
      break;
    case GlyphState::held:
      if (!held.isEmpty()) chips << GlyphChip{held, QString(), neutral};
      break;
  }
  return chips;
}

// What a screen reader says of a table: its label, status word, guest's name, a reserved table's
// booking, the time seated, the bill's amount (from 1) and a free table's seats, ", " between.
QString spoken_label(GlyphState state, const TableItem& item, const TicketView* bill, const QString& waited,
                     const QString& status_word, const QString& seats_text) {
  QStringList parts{item.label, status_word};
  QString guest = bill && bill->customer_name ? bill->customer_name->trimmed() : QString();
  if (guest.isEmpty()) guest = item.held_name.trimmed();
  if (!guest.isEmpty()) parts << guest;
  if (state == GlyphState::reserved && !item.booking_text.isEmpty()) parts << item.booking_text;
  if (!waited.isEmpty()) parts << waited;
  if (item.amount_minor >= 1) parts << group_amount(item.amount_minor);
  if (state == GlyphState::free) parts << seats_text;
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QHash<int, QByteArray> FloorTablesModel::roleNames() const {
  return {{IdRole, "tableId"},         {LabelRole, "label"},       {ShapeRole, "shape"},
          {UrgencyRole, "urgency"},    {StatusKeyRole, "statusKey"}, {ToneRole, "tone"},
          {GlyphRole, "glyph"},        {SeatedTextRole, "seatedText"}, {WaitToneRole, "waitTone"},
          {ServerRole, "server"},      {TicketIdRole, "ticketId"}, {HeldNameRole, "heldName"},
          {GuestNameRole, "guestName"}, {SeatsRole, "seats"},      {CoversRole, "covers"},
          {AmountRole, "amountMinor"}, {HasTicketRole, "hasTicket"}, {ReadyRole, "ready"},
          {OfflineRole, "offline"},    {LockedRole, "locked"},     {HeldRole, "held"},
          {AcceptsRole, "accepts"},    {SelectedRole, "selected"}, {MovingRole, "moving"},
          {XRole, "planX"},            {YRole, "planY"},           {WidthRole, "planWidth"},
          {HeightRole, "planHeight"},  {RotationRole, "turn"}, {ActionsRole, "actions"},
          {QuickActionRole, "quickAction"}, {ListDetailRole, "listDetail"},
          {WorkDetailRole, "workDetail"}, {GlyphStateRole, "glyphState"}, {BookingTextRole, "bookingText"},
          {MoveTargetRole, "moveTarget"}, {GlyphChipsRole, "glyphChips"}, {SpokenRole, "spokenLabel"},
          {GroupFirstRole, "groupFirst"}, {GroupLastRole, "groupLast"}, {GroupCountRole, "groupCount"}};
}

QVariant FloorTablesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const TableItem& t = rows_[index.row()];
  switch (role) {
    case IdRole: return t.id;
    case LabelRole: return t.label;
    case ShapeRole: return t.shape;
    case UrgencyRole: return t.urgency;
    case StatusKeyRole: return t.status_key;
    case ToneRole: return t.tone;
    case GlyphRole: return t.glyph;
    case SeatedTextRole: return t.seated_text;
    case WaitToneRole: return t.wait_tone;
    case ServerRole: return t.server;
    case TicketIdRole: return t.ticket_id;
    case HeldNameRole: return t.held_name;
    case GuestNameRole: return t.guest_name;
    case SeatsRole: return t.seats;
    case CoversRole: return t.covers;
    case AmountRole: return t.amount_minor;
    case HasTicketRole: return t.has_ticket;
    case ReadyRole: return t.ready;
    case OfflineRole: return t.offline;
    case LockedRole: return t.locked;
    case HeldRole: return t.held;
    case AcceptsRole: return t.accepts;
    case SelectedRole: return t.selected;
    case MovingRole: return t.moving;
    case XRole: return t.x;
    case YRole: return t.y;
    case WidthRole: return t.width;
    case HeightRole: return t.height;
    case RotationRole: return t.rotation;
    case ActionsRole: return t.actions;
    case QuickActionRole: return t.quick_action;
    case ListDetailRole: return t.list_detail;
    case WorkDetailRole: return t.work_detail;
    case GlyphStateRole: return t.glyph_state;
    case BookingTextRole: return t.booking_text;
    case MoveTargetRole: return t.move_target;
    case GlyphChipsRole: return t.glyph_chips;
    case SpokenRole: return t.spoken;
    case GroupFirstRole: return t.group.first;
    case GroupLastRole: return t.group.last;
    case GroupCountRole: return t.group.count;
    default: return {};
  }
}

namespace {

QList<TableItem> grouped_by_urgency(QList<TableItem> rows) {
  mark_groups(rows, [](const TableItem& t) { return t.urgency; }, [](TableItem& t, GroupPlace place) { t.group = place; });
  return rows;
}

}  // namespace

void FloorTablesModel::apply(const QList<TableItem>& next, bool grouped) {
  apply_keyed(rows_, grouped ? grouped_by_urgency(next) : next, [](const TableItem& t) { return t.id; });
}

void FloorTablesModel::replace(const QList<TableItem>& next) {
  beginResetModel();
  rows_ = grouped_by_urgency(next);
  endResetModel();
}

int FloorTablesModel::indexOf(const QString& table_id) const {
  for (int i = 0; i < rows_.size(); ++i)
    if (rows_[i].id == table_id) return i;
  return -1;
}

TableItem table_item(const FloorRow& row, const TableItemContext& cx) {
  const FloorTableStateView& t = row.table;
  const TicketView* bill = row.bill();
  TableItem item;
  item.id = t.id;
  item.label = t.label;
  item.shape = t.shape;
  item.seats = t.seats;
  item.urgency = urgency_name(row.urgency);
  item.status_key = status_word_key(t, bill || t.held_order_id, cx.now);
  const Look look = look_of(row.urgency);
  item.glyph = QString::fromLatin1(look.glyph);
  item.tone = QString::fromLatin1(look.tone);
  const std::optional<Duration> sat = row.seated_for(cx.now);
  if (sat) item.seated_text = format_seated_for(*sat, Texts::instance()->tr(QStringLiteral("common.hours_short")), Texts::instance()->tr(QStringLiteral("common.minutes_short")));
  item.wait_tone = wait_tone(sat);
  item.server = server_of(bill).value_or(QString());
  item.has_ticket = bill != nullptr;
  if (bill) {
    item.ticket_id = bill->id;
    item.ready = bill->ready;
    item.offline = bill->unsynced;
    item.amount_minor = bill_amount_of(bill);
    item.covers = bill->guest_count.value_or(0);
  }
  if (item.covers <= 0) item.covers = t.party_size.value_or(0);
  if (item.covers <= 0 && cx.pending_covers) item.covers = cx.pending_covers->value(t.id, 0);
  if (!is_occupied(row.urgency)) item.covers = 0;
  item.held = t.held_order_id.has_value();
  item.locked = t.claimed_elsewhere;
  item.held_name = t.held_order_name.value_or(QString());
  item.guest_name = t.guest_name.value_or(QString());
  for (FloorAction a : actions_of(row.urgency, bill != nullptr, cx.teller)) item.actions << action_name(a);
  if (const auto quick = list_quick_action(row.urgency, bill != nullptr, cx.teller)) item.quick_action = action_name(*quick);
  QStringList detail;
  const QString since = sat ? elapsed(*sat / 1'000'000'000, VeltoLocale::instance()->code()) : QString();
  if (sat) detail << since;
  detail << list_detail_parts(row, counted_text);
  item.list_detail = detail.join(QStringLiteral(" \u00b7 "));
  QStringList work{Texts::instance()->tr(row.urgency == FloorUrgency::seated ? QStringLiteral("floor.waiting_long")
                                                           : floor_status_of(glyph_state_of(t, bill, cx.now)).key)};
  if (sat) work << since;
  if (row.urgency == FloorUrgency::reserved && t.guest_name && !t.guest_name->isEmpty()) work << *t.guest_name;
  item.work_detail = work.join(QStringLiteral(" \u00b7 "));
  if (cx.picker) {
    item.accepts = cx.pick_for_move ? table_is_move_target(t, cx.pick_current, bill, cx.now)
                                  : t.id == cx.pick_current || row.urgency == FloorUrgency::free;
  } else if (!cx.move_from.isEmpty()) {
    item.accepts = t.id == cx.move_from || table_is_move_target(t, cx.move_from, bill, cx.now);
  } else if (!cx.active_filter.isEmpty()) {
    item.accepts = item.urgency == cx.active_filter;
  }
  item.moving = t.id == cx.move_from;
  item.move_target = !cx.picker && !cx.move_from.isEmpty() && t.id != cx.move_from && item.accepts;
  item.glyph_state = glyph_state_name(glyph_state_of(t, bill, cx.now));
  if (row.urgency == FloorUrgency::reserved) {
    QStringList booking;
    if (t.guest_name && !t.guest_name->isEmpty()) booking << *t.guest_name;
    if (t.starts_at && cx.core.valid()) {
      const auto f = api::format_time(cx.core, *t.starts_at, core_bridge::CoreEnums::TimeStyle::Time);
      if (f.ok()) booking << ltr(f.value());
    }
    item.booking_text = booking.join(QStringLiteral(" \u00b7 "));
  }
  item.glyph_chips = chips_variant(glyph_chips_of(glyph_state_of(t, bill, cx.now), item, since));
  item.spoken = spoken_label(glyph_state_of(t, bill, cx.now), item, bill, since, Texts::instance()->tr(item.status_key),
                             counted_text(QStringLiteral("tables.seat_count"), t.seats));
  item.selected = cx.picker ? !cx.pick_current.isEmpty() && t.id == cx.pick_current : !cx.phone && t.id == cx.selected;
  item.rotation = t.rotation;
  return item;
}

// The detail pane's inspector of a table's row: its state's pill, the wait's clock, the bill's pill
// when it is only on this device, the detail line, the bill by round and the controls.
void add_inspector(QVariantMap& map, const FloorRow& row, const TableItemContext& cx, bool has_arrivals) {
  const TicketView* bill = row.bill();
  const GlyphState state = glyph_state_of(row.table, bill, cx.now);
  const FloorStatus status = floor_status_of(state);
  map.insert(QStringLiteral("glyphState"), glyph_state_name(state));
  map.insert(QStringLiteral("statusPill"),
             QVariantMap{{QStringLiteral("label"), Texts::instance()->tr(status.key)}, {QStringLiteral("tone"), status.tone},
                         {QStringLiteral("glyph"), status.glyph}});
  const std::optional<Duration> sat = row.seated_for(cx.now);
  map.insert(QStringLiteral("clockText"), sat ? elapsed(*sat / 1'000'000'000, VeltoLocale::instance()->code()) : QString());
  map.insert(QStringLiteral("clockTone"), wait_tone(sat));
  map.insert(QStringLiteral("queued"), bill != nullptr && bill->unsynced);
  QString booking_time;
  if (state == GlyphState::reserved && row.table.starts_at && cx.core.valid()) {
    const auto f = api::format_time(cx.core, *row.table.starts_at, core_bridge::CoreEnums::TimeStyle::Time);
    if (f.ok()) booking_time = ltr(f.value());
  }
  QStringList detail = inspector_detail_parts(row.table, bill, state, cx.pending_covers ? cx.pending_covers->value(row.table.id, 0) : 0,
                                              counted_text, booking_time);
  if (bill && bill->ticket_ref && !bill->ticket_ref->isEmpty()) detail.last() = ltr(detail.last());
  map.insert(QStringLiteral("detailLine"), detail.join(QStringLiteral(" \u00b7 ")));
  QVariantList rounds;
  if (bill) {
    for (const BillRound& r : bill_rounds(bill->items, VeltoLocale::instance()->code())) {
      qint64 sum = 0;
      for (const BillLine& l : r.lines)
        if (!l.voided) sum += l.minor;
      QString title = Texts::instance()->tr(QStringLiteral("tables.round")) + u' ' + QString::number(r.number);
      if (!r.fired_at.isEmpty() && cx.core.valid()) {
        const auto f = api::format_time(cx.core, r.fired_at, core_bridge::CoreEnums::TimeStyle::Time);
        if (f.ok()) title += QStringLiteral(" \u00b7 ") + ltr(f.value());
      }
      rounds.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("minor"), sum}});
    }
    map.insert(QStringLiteral("billTotalKey"), bill->bill ? QStringLiteral("order.total") : QStringLiteral("order.subtotal"));
    map.insert(QStringLiteral("billTotalMinor"), bill_amount_of(bill));
  }
  map.insert(QStringLiteral("rounds"), rounds);
  const bool can_charge = bill != nullptr && cx.teller;
  QVariantList controls;
  for (const InspectorControl& c : inspector_controls(state, has_arrivals, can_charge, cx.teller)) {
    controls.append(QVariantMap{{QStringLiteral("action"), c.action},
                                {QStringLiteral("name"), c.take_order ? QStringLiteral("seatAndOrder") : c.action},
                                {QStringLiteral("key"), c.key},
                                {QStringLiteral("variant"), c.variant},
                                {QStringLiteral("glyph"), c.glyph},
                                {QStringLiteral("pair"), c.pair},
                                {QStringLiteral("takeOrder"), c.take_order},
                                {QStringLiteral("amount"), c.amount && bill_amount_of(bill) >= 1}});
  }
  map.insert(QStringLiteral("controls"), controls);
}

}  // namespace velto::ui::floor
