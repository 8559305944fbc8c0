/*
 * Turns the scope's shared facts into the floor's list, plan, worklist and chips, and turns taps
 * into acts on those facts. A change of state here usually sets one field and ends in rebuild(),
 * which works out the time, the live bills, the shown section and the filter, in that order,
 * before it fills the three models. Acts go out through acts(), and a changed floor comes back
 * through floorChanged, which rebuilds again. Ticks pass through run_sync() or a ticket reload.
 * Callbacks of loads, acts and joins hold a QPointer, as the controller may be gone when they run.
 */
#include "floor/floor_controller.h"

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "floor/bill_rules.h"
#include "frame/calls.h"
#include "frame/order_desk.h"
#include "frame/say.h"

namespace velto::ui::floor {

namespace api = core_bridge::api;
using core_bridge::FloorTableStateView;
using core_bridge::Reply;
using core_bridge::TicketView;
using core_bridge::Unit;
using frame::Done;
using frame::failure_of;
using frame::Join;
using frame::when;

namespace {

// Stands among real section ids in the chips and in chosen_section_, so no section may have this
// id.
const QString kNoSection = QStringLiteral("__no_section__");
constexpr auto kClockPeriod = std::chrono::seconds(60);
// How long the toast that offers Undo after a move stays up.
constexpr double kUndoSeconds = 5;

}  // namespace

// --- the controller ---

FloorController::FloorController(QObject* parent)
    : QObject(parent),
      list_(new FloorTablesModel(this)),
      plan_(new FloorTablesModel(this)),
      worklist_(new FloorTablesModel(this)) {
  // The chips' times, the states and the inspector's lines are words of the language in force.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    if (shared_) rebuild();
  });
}

// Moves the controller to another shared state: everything tied to the old one is dropped before
// the pointer changes, and the new one is hooked up and drawn at once from what it already holds.
void FloorController::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // Handles that were never connected are simply refused by disconnect, so the first call needs no
  // special case.
  for (auto* link : {&facts_link_, &floor_tick_link_, &ticket_tick_link_}) disconnect(*link);
  // Must come before shared_ is replaced: the timer id belongs to the old state's timer source.
  if (shared_ && clock_timer_) shared_->timers()->cancel(clock_timer_);
  clock_timer_ = 0;
  shared_ = shared;
  emit sharedChanged();
  if (!shared_) return;
  // Built again when the floor or its bills changed, not on every other change of the scope's facts.
  facts_link_ = connect(facts(), &frame::ScopeFacts::floorChanged, this, [this] { rebuild(); });
  // A floor tick starts a full sync, while a ticket tick only re-reads the open tickets.
  floor_tick_link_ = connect(shared_->ticks()->floor(), &frame::TickNotifier::changed, this, [this] { on_floor_tick(); });
  ticket_tick_link_ = connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, this, [this] { on_ticket_tick(); });
  start_clock();
  rebuild();
  QPointer<FloorController> self(this);
  // The first sync waits until the facts have started. A picker starts none, here or on ticks, and
  // just redraws when the facts change.
  facts()->ensure_started([self] {
    if (self && !self->picker_) self->run_sync();
  });
}

void FloorController::set_picker(bool v) {
  if (picker_ == v) return;
  picker_ = v;
  rebuild();
}

void FloorController::set_pick_current(const QString& id) {
  if (pick_current_ == id) return;
  pick_current_ = id;
  // Forgets the section tapped earlier, so that show_section() opens the picker on the new current
  // table's section.
  chosen_section_.clear();
  rebuild();
}

void FloorController::set_pick_for_move(bool v) {
  if (pick_for_move_ == v) return;
  pick_for_move_ = v;
  rebuild();
}

// Each run of the timer redraws the elapsed times and then arms the next one, so clock_timer_
// holds the id of the timer now pending, which set_shared() cancels.
void FloorController::start_clock() {
  clock_timer_ = shared_->timers()->start(this, kClockPeriod, [this] {
    rebuild();
    start_clock();
  });
}

void FloorController::set_teller(bool v) {
  if (teller_ == v) return;
  teller_ = v;
  rebuild();
}

void FloorController::set_phone(bool v) {
  if (phone_ == v) return;
  phone_ = v;
  rebuild();
}

void FloorController::set_view(const QString& view) {
  // Any other name is ignored and the view stays as it was.
  if (view != u"plan" && view != u"list") return;
  view_ = view;
  // No rebuild is needed: rebuild() fills both the plan and the list whichever is in view.
  emit changed();
}

void FloorController::select_table(const QString& id) {
  selected_ = id;
  // An ordinary selection shows the table as it is, so the walk-in view of an occupied table ends
  // here.
  walk_in_.clear();
  rebuild();
}

// A layout not yet loaded counts as no tables.
bool FloorController::has_tables() const {
  return shared_ && facts()->floor_layout() && !facts()->floor_layout()->tables.isEmpty();
}

int FloorController::arrivals_count() const { return shared_ ? static_cast<int>(facts()->arrivals().size()) : 0; }
int FloorController::waitlist_count() const { return shared_ ? static_cast<int>(facts()->transfer_queue().size()) : 0; }

QString FloorController::tr(const QString& key) const { return Texts::instance()->tr(key); }

QVariant FloorController::ticketOf(const QString& ticket_id) const {
  if (shared_)
    for (const TicketView& t : facts()->open_tickets())
      if (t.id == ticket_id) return QVariant::fromValue(t);
  return {};
}

void FloorController::toast(const QString& key, const QString& glyph, const QString& tone) const {
  if (shared_) frame::show_toast(tr(key), glyph, tone);
}

// The pointer leads into the facts' layout, so use it at once or copy the table before anything
// that may replace the layout. Null when the id is unknown or there is no layout.
const FloorTableStateView* FloorController::table_of(const QString& id) const {
  if (!shared_ || !facts()->floor_layout()) return nullptr;
  for (const FloorTableStateView& t : facts()->floor_layout()->tables)
    if (t.id == id) return &t;
  return nullptr;
}

// Looks in live_ as the last rebuild() left it, not in the facts' present tickets. The pointer
// ends with the next rebuild(), which replaces live_.
const TicketView* FloorController::live_on(const QString& table_id) const {
  const auto it = live_.constFind(table_id);
  return it == live_.constEnd() ? nullptr : &*it;
}

TableItem FloorController::item_of(const FloorRow& row) const { return table_item(row, item_context()); }

// Gathers what an item needs beyond its own row. active_filter_ and now_ must already be worked
// out, which is why rebuild() makes items last.
TableItemContext FloorController::item_context() const {
  TableItemContext cx;
  cx.now = now_;
  cx.teller = teller_;
  cx.phone = phone_;
  cx.picker = picker_;
  cx.pick_for_move = pick_for_move_;
  cx.pick_current = pick_current_;
  cx.move_from = move_from_;
  cx.active_filter = active_filter_;
  cx.selected = selected_;
  if (shared_) {
    // Lent, not copied: the context is for use at once, while the facts live.
    cx.pending_covers = &facts()->pending_covers();
    cx.core = facts()->core();
  }
  return cx;
}

// Draws everything again from the facts. The steps feed one another: live_ and now_ give each row
// its urgency, show_section() settles shown_section_, and count_urgencies() settles
// active_filter_, which the list and the items then read.
void FloorController::rebuild() {
  if (!shared_) return;
  now_ = frame::instant_of(shared_->now_utc());
  live_ = live_tickets_by_table(facts()->open_tickets());
  const auto& layout = facts()->floor_layout();
  const QList<core_bridge::FloorSectionInfo> sections = layout ? layout->sections : QList<core_bridge::FloorSectionInfo>{};
  const QList<FloorTableStateView> tables = layout ? layout->tables : QList<FloorTableStateView>{};
  const QList<FloorTableStateView> shown = show_section(sections, tables);
  const QList<FloorRow> rows = build_floor_rows(shown, live_, now_);
  count_urgencies(rows);

  QList<TableItem> list_items, work_items;
  for (const FloorRow& r : rows) {
    TableItem item = item_of(r);
    // Only the list obeys the filter; the worklist and the plan are made from all tables of the
    // shown section.
    if (active_filter_.isEmpty() || item.urgency == active_filter_) list_items.append(item);
  }
  for (const FloorRow& r : needs_attention(rows, now_)) work_items.append(item_of(r));
  // Section and filter together name what is listed. While both stay the same the rows are updated
  // in place with apply(); once either differs it is another list, and replace() swaps it whole.
  const std::pair<QString, QString> listing{shown_section_, active_filter_};
  if (listed_ == listing) {
    list_->apply(list_items, /*grouped=*/true);
  } else {
    list_->replace(list_items);
    listed_ = listing;
  }
  worklist_->apply(work_items);
  plan_->apply(plan_items_of(sections, shown));
  ++revision_;
  emit changed();
}

// Settles which section is shown, fills the section chips and returns that section's tables. The
// choice goes: the tapped section if it still has a chip, else the first with tables, else the
// first chip, else kNoSection.
QList<FloorTableStateView> FloorController::show_section(const QList<core_bridge::FloorSectionInfo>& sections,
                                                         const QList<FloorTableStateView>& tables) {
  QSet<QString> section_ids;
  for (const auto& s : sections) section_ids.insert(s.id);
  // A table with no section, or with one that is not in the layout, belongs to kNoSection, so each
  // table falls in some section and none drops out of sight.
  auto in_section = [&](const FloorTableStateView& t, const QString& id) {
    if (id == kNoSection) return !t.section_id || !section_ids.contains(*t.section_id);
    return t.section_id == id;
  };
  struct Chip {
    QString id, name;
    int count = 0;
  };
  QList<Chip> chips;
  for (const auto& s : sections) chips.append({s.id, s.name, 0});
  int orphans = 0;
  for (const auto& t : tables) orphans += in_section(t, kNoSection) ? 1 : 0;
  // The extra chip exists only while some table needs it, and comes after the real sections.
  if (orphans > 0) chips.append({kNoSection, tr(QStringLiteral("tables.no_section")), 0});
  for (Chip& c : chips)
    for (const auto& t : tables) c.count += in_section(t, c.id) ? 1 : 0;
  shown_section_.clear();
  // chosen_section_ itself is left alone: a tapped section that vanishes and comes back is shown
  // again.
  QString chosen = chosen_section_;
  if (picker_ && chosen.isEmpty()) {
    // The picker starts on its current table's section, else the first section.
    const FloorTableStateView* current = nullptr;
    for (const auto& t : tables)
      if (t.id == pick_current_) current = &t;
    if (current && current->section_id) chosen = *current->section_id;
    else if (!sections.isEmpty()) chosen = sections.first().id;
  }
  // A chosen section is kept even when it has no tables.
  for (const Chip& c : chips)
    if (c.id == chosen) shown_section_ = c.id;
  // Runs only while nothing is settled, so the first non-empty chip wins: with A holding 0 tables,
  // B 4 and C 2, B is shown.
  for (const Chip& c : chips)
    if (shown_section_.isEmpty() && c.count > 0) shown_section_ = c.id;
  if (shown_section_.isEmpty()) shown_section_ = chips.isEmpty() ? kNoSection : chips.first().id;
  section_chips_.clear();
  // With fewer than two sections there is nothing to choose, so no chips are given.
  if (chips.size() >= 2)
    for (const Chip& c : chips)
      section_chips_.append(QVariantMap{{"id", c.id}, {"name", c.name}, {"count", c.count},
                                        {"selected", c.id == shown_section_}});
  QList<FloorTableStateView> shown;
  for (const auto& t : tables)
    if (in_section(t, shown_section_)) shown.append(t);
  return shown;
}

// Counts the shown section's rows by urgency, decides whether the wanted filter can apply, and
// makes a chip for each urgency present.
void FloorController::count_urgencies(const QList<FloorRow>& rows) {
  int counts[5] = {};
  // The urgency is used as an index, so the enum's values must stay within 0 to 4; a new one needs
  // a larger array and longer loops here.
  for (const FloorRow& r : rows) ++counts[static_cast<int>(r.urgency)];
  // filter_ is what was asked for, active_filter_ what is in force. When the last table of the
  // asked urgency goes, the full list shows instead of an empty one, and the filter returns once
  // such a table does.
  active_filter_.clear();
  for (int u = 0; u < 5; ++u)
    if (counts[u] > 0 && urgency_name(static_cast<FloorUrgency>(u)) == filter_) active_filter_ = filter_;
  status_chips_.clear();
  for (int u = 0; u < 5; ++u) {
    if (counts[u] == 0) continue;
    const auto urgency = static_cast<FloorUrgency>(u);
    const Look look = look_of(urgency);
    status_chips_.append(QVariantMap{{"urgency", urgency_name(urgency)},
                                     {"wordKey", urgency_word_key(urgency)},
                                     {"glyph", QString::fromLatin1(look.glyph)},
                                     {"tone", QString::fromLatin1(look.tone)},
                                     {"count", counts[u]},
                                     {"selected", urgency_name(urgency) == active_filter_}});
  }
}

// Places the shown section's tables on the plan, and sets bounds_ and smallest_edge_, which
// planScale() reads later.
QList<TableItem> FloorController::plan_items_of(const QList<core_bridge::FloorSectionInfo>& sections,
                                                const QList<FloorTableStateView>& shown) {
  // Used when the section gives no positive width, as for kNoSection.
  double canvas_width = 1000;
  for (const auto& s : sections)
    if (s.id == shown_section_ && s.canvas_w > 0) canvas_width = s.canvas_w;
  const QList<QPointF> places = spread_tables(shown, canvas_width);
  bounds_ = floor_bounds(shown, places);
  smallest_edge_ = smallest_table_edge(shown);
  QList<TableItem> plan_items;
  // places runs parallel to shown, so both must keep the same order and length.
  for (qsizetype i = 0; i < shown.size(); ++i) {
    FloorRow row;
    row.table = shown[i];
    if (const TicketView* bill = live_on(shown[i].id)) row.ticket = *bill;
    row.urgency = urgency_of(row.table, row.bill(), now_);
    TableItem item = item_of(row);
    // Positions are counted from the corner of the bounds: with the left bound at 40, a table at
    // 100 gets x 60. Sizes stay in the layout's units.
    item.x = places[i].x() - bounds_.left();
    item.y = places[i].y() - bounds_.top();
    item.width = shown[i].width;
    item.height = shown[i].height;
    plan_items.append(item);
  }
  return plan_items;
}

double FloorController::planScale(double width, double height) const {
  return plan_scale(bounds_, width, height, smallest_edge_);
}

void FloorController::selectSection(const QString& id) {
  chosen_section_ = id;
  // A filter does not carry over to another section.
  filter_.clear();
  rebuild();
}

void FloorController::toggleFilter(const QString& urgency) {
  // Compares with the filter in force, not the one asked for: tapping the selected chip clears it,
  // and tapping another replaces it.
  filter_ = active_filter_ == urgency ? QString() : urgency;
  rebuild();
}

void FloorController::closeDetail() {
  selected_.clear();
  walk_in_.clear();
  rebuild();
}

void FloorController::endMove() {
  move_from_.clear();
  rebuild();
}

QString FloorController::move_banner() const {
  if (move_from_.isEmpty()) return {};
  const FloorTableStateView* source = table_of(move_from_);
  const QString pick = tr(QStringLiteral("tables.swap_pick"));
  return source ? source->label + QStringLiteral(" · ") + pick : pick;
}

// The banner with the longest label on the floor, so its text does not depend on which table is
// being moved. Length is counted in QString characters, not drawn width.
QString FloorController::move_banner_kept() const {
  QString longest;
  if (shared_ && facts()->floor_layout()) {
    for (const FloorTableStateView& t : facts()->floor_layout()->tables)
      if (t.label.size() > longest.size()) longest = t.label;
  }
  const QString pick = tr(QStringLiteral("tables.swap_pick"));
  return longest.isEmpty() ? pick : longest + QStringLiteral(" · ") + pick;
}

QVariantMap FloorController::detail_table() const {
  if (phone_ || selected_.isEmpty()) return {};
  // selected_ is not empty here, so an empty walk_in_ never matches it.
  return detailOf(selected_, walk_in_ == selected_);
}

// Gives one table's item as a map under the model's role names, with the inspector's entries
// added. As a walk-in the table is drawn free and without its bill, though the floor itself is
// unchanged.
QVariantMap FloorController::detailOf(const QString& table_id, bool walk_in) const {
  const FloorTableStateView* table = table_of(table_id);
  if (!table) return {};
  FloorRow row;
  row.table = walk_in ? table_shown_free(*table) : *table;
  if (const TicketView* bill = live_on(table->id); bill && !walk_in) row.ticket = *bill;
  row.urgency = urgency_of(row.table, row.bill(), now_);
  // A throwaway model of one row turns the item into role values, so the map has the same keys and
  // values as a row of the lists, and a new role appears here by itself.
  FloorTablesModel one;
  one.apply({item_of(row)});
  QVariantMap map;
  const QHash<int, QByteArray> names = one.roleNames();
  for (auto it = names.begin(); it != names.end(); ++it)
    map.insert(QString::fromLatin1(it.value()), one.data(one.index(0), it.key()));
  QString section_name;
  if (shared_ && facts()->floor_layout())
    for (const auto& s : facts()->floor_layout()->sections)
      if (table->section_id == s.id) section_name = s.name;
  map.insert(QStringLiteral("sectionName"), section_name);
  // Kept within 1 to 20: a table with 0 seats offers 1, and one with 30 offers 20.
  map.insert(QStringLiteral("defaultCovers"), std::clamp(table->seats, 1, 20));
  map.insert(QStringLiteral("walkIn"), walk_in);

  TableItemContext cx = item_context();
  add_inspector(map, row, cx, shared_ && !facts()->arrivals().isEmpty());
  return map;
}

QVariantList FloorController::arrivals() const {
  QVariantList out;
  if (!shared_) return out;
  for (const auto& b : facts()->arrivals()) {
    QString time;
    if (!b.starts_at.isEmpty()) {
      const auto f = api::format_time(facts()->core(), b.starts_at, core_bridge::CoreEnums::TimeStyle::Time);
      // When the time cannot be formatted the entry stays, with an empty time.
      if (f.ok()) time = ltr(f.value());
    }
    out.append(QVariantMap{{"id", b.id},
                           {"guestName", b.guest_name},
                           {"partySize", b.party_size},
                           {"startsAt", b.starts_at},
                           {"time", time},
                           {"tableLabel", b.table_labels.isEmpty() ? QString() : b.table_labels.first()}});
  }
  return out;
}

QVariantList FloorController::waitlist() const {
  QVariantList out;
  if (!shared_) return out;
  for (const auto& t : facts()->transfer_queue()) {
    QString detail;
    // The wished table is named first, else any table of the wished section; with neither, the
    // detail is empty.
    if (t.target_table_label) detail = *t.target_table_label;
    else if (t.target_section_name) detail = tr(QStringLiteral("tables.wish_any")) + u' ' + *t.target_section_name;
    out.append(QVariantMap{{"id", t.id},
                           {"title", t.occupant_label.value_or(t.from_table_label.value_or(QString()))},
                           {"detail", detail},
                           {"targetTableId", t.target_table_id.value_or(QString())}});
  }
  return out;
}

// --- taps and acts ---

void FloorController::tap(const QString& table_id) {
  if (!shared_) return;
  const FloorTableStateView* table = table_of(table_id);
  if (!table) return;
  // A move under way comes before everything else: this tap names the target, whatever is on that
  // table.
  if (!move_from_.isEmpty()) {
    QPointer<FloorController> self(this);
    move_party(move_from_, table_id, [self, table_id](bool moved) {
      // On a refusal or a No, move_from_ stays set, so another target can be tapped or endMove()
      // called.
      if (!self || !moved) return;
      self->move_from_.clear();
      self->selected_ = table_id;
      self->rebuild();
    });
    return;
  }
  // Without a held order there is nothing to resume, so the table's details open: a sheet on the
  // phone, the inspector elsewhere.
  if (!table->held_order_id) {
    if (phone_) {
      emit sheetRequested(table_id, false);
      return;
    }
    selected_ = table_id;
    walk_in_.clear();
    rebuild();
    return;
  }
  // An order claimed elsewhere is not resumed; the tap only says so.
  if (table->claimed_elsewhere) {
    toast(QStringLiteral("tables.locked"), QStringLiteral("lock"), QStringLiteral("warning"));
    return;
  }
  QPointer<FloorController> self(this);
  frame::OrderDesk* desk = shared_->order_desk();
  if (!desk) return;
  desk->resume_held(*table->held_order_id, [self](std::optional<QString> resumed_on) {
    if (self && resumed_on) emit self->orderRequested(*resumed_on);
  });
}

// Calls `then` with the table's bill, at once if live_ has it, else after one reload of the open
// tickets. If there is still none, a toast says so and `then` is not called.
void FloorController::with_live_bill(const QString& table_id, std::function<void(const TicketView&)> then) {
  if (const TicketView* bill = live_on(table_id)) return then(*bill);
  QPointer<FloorController> self(this);
  facts()->load_open_tickets([self, table_id, then] {
    if (!self) return;
    // Read straight from the facts, since live_ may not have been rebuilt when this callback runs.
    const auto live = live_tickets_by_table(self->facts()->open_tickets());
    const auto it = live.constFind(table_id);
    if (it == live.constEnd()) {
      self->toast(QStringLiteral("floor.no_bill_yet"), QStringLiteral("doc.text"), QStringLiteral("neutral"));
      return;
    }
    then(*it);
  });
}

// Carries out an action given by name; an unknown name or table does nothing. Some actions act at
// once, and others only emit a request for the view to answer.
void FloorController::perform(const QString& action_text, const QString& table_id, int covers, bool take_order) {
  const std::optional<FloorAction> action = action_from_name(action_text);
  const FloorTableStateView* found = table_of(table_id);
  if (!shared_ || !action || !found) return;
  // A copy, because the acts and signals below may lead to a new layout and leave `found`
  // dangling.
  const FloorTableStateView table = *found;
  const TicketView* bill = live_on(table_id);
  QPointer<FloorController> self(this);
  switch (*action) {
    case FloorAction::seat: {
      if (walk_in_ == table_id) walk_in_.clear();
      // No covers given means the table's seats: 0 at a table for four seats 4. The order is asked
      // for only once the seating calls back.
      acts()->seat_table(table_id, covers > 0 ? covers : table.seats, [self, table_id, take_order] {
        if (self && take_order) emit self->orderRequested(table_id);
      });
      return;
    }
    case FloorAction::takeOrder:
    case FloorAction::addRound: emit orderRequested(table_id); return;
    case FloorAction::openBill:
      with_live_bill(table_id, [self](const TicketView& t) {
        if (self) emit self->billRequested(t.id, self->teller_);
      });
      return;
    case FloorAction::charge:
      with_live_bill(table_id, [self, label = table.label](const TicketView& t) {
        if (self) emit self->chargeRequested(t.id, label);
      });
      return;
    case FloorAction::move:
      // Nothing is moved yet: the next tap() names the target and goes to move_party().
      move_from_ = table_id;
      rebuild();
      return;
    case FloorAction::unseat:
      // Only asks; confirmUnseat() does the unseating.
      emit unseatAsked(table_id, tr(QStringLiteral("floor.unseat")) + QStringLiteral(" · ") + table.label);
      return;
    case FloorAction::cleared: acts()->clear_table(table_id); return;
    case FloorAction::seatBooking:
      // Without a booking that reserves the table now, the view is asked to offer the arrivals
      // instead.
      if (table.booking_id && table_is_reserved(table, now_)) {
        const int party = table.booking_party_size.value_or(0);
        if (party > 0) facts()->set_pending_covers(table_id, party);
        acts()->seat_booking(*table.booking_id, table_id);
      } else {
        emit arrivalsRequested(table_id, table.label);
      }
      return;
    case FloorAction::noShow:
      if (table.booking_id) noShow(*table.booking_id);
      return;
    case FloorAction::walkIn:
      if (phone_) {
        emit sheetRequested(table_id, true);
        return;
      }
      selected_ = table_id;
      walk_in_ = table_id;
      rebuild();
      return;
    case FloorAction::voidBill:
      if (bill) emit voidRequested(bill->id);
      return;
    case FloorAction::history: emit historyRequested(table_id, table.label); return;
  }
}

void FloorController::confirmUnseat(const QString& table_id) {
  if (shared_) acts()->unseat_table(table_id);
}

// An invalid, null or empty reason is passed on as no reason at all.
void FloorController::voidTicket(const QString& ticket_id, const QVariant& reason) {
  if (!shared_ || ticket_id.isEmpty()) return;
  const QString text = reason.isValid() && !reason.isNull() ? reason.toString() : QString();
  acts()->void_ticket(ticket_id, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void FloorController::showTableOf(const QString& ticket_id) {
  if (!shared_) return;
  for (const TicketView& t : facts()->open_tickets()) {
    if (t.id != ticket_id || !t.table_id) continue;
    // Acts just like a tap on that table, so it may resume its held order, or end a move under
    // way. Only the first matching ticket that has a table counts.
    if (table_of(*t.table_id)) tap(*t.table_id);
    return;
  }
}

// Seats a booking at the given table, else at the first of its own tables. With neither, or with a
// booking no longer among the arrivals, nothing is done.
void FloorController::seatArrival(const QString& booking_id, const QString& table_id) {
  if (!shared_) return;
  std::optional<QString> at;
  for (const auto& b : facts()->arrivals()) {
    if (b.id != booking_id) continue;
    if (!table_id.isEmpty()) {
      if (b.party_size > 0) facts()->set_pending_covers(table_id, b.party_size);
      at = table_id;
    } else if (!b.table_ids.isEmpty()) {
      at = b.table_ids.first();
    }
  }
  if (!at) return;
  acts()->seat_booking(booking_id, at);
}

void FloorController::noShow(const QString& booking_id) {
  if (shared_) acts()->no_show_booking(booking_id);
}

QString FloorController::transferSection(const QString& transfer_id) const {
  if (!shared_) return {};
  for (const auto& t : facts()->transfer_queue())
    if (t.id == transfer_id && t.target_section_id) return *t.target_section_id;
  return {};
}

// The table the transfer itself wishes for wins over the one passed in. With neither, a pick is
// requested, and a second call with the picked table carries it out.
void FloorController::fulfill(const QString& transfer_id, const QString& table_id) {
  if (!shared_) return;
  QString target = table_id;
  for (const auto& t : facts()->transfer_queue())
    if (t.id == transfer_id && t.target_table_id) target = *t.target_table_id;
  if (target.isEmpty()) {
    emit pickRequested(transfer_id);
    return;
  }
  acts()->fulfill_transfer(transfer_id, target);
}

void FloorController::cancelTransfer(const QString& transfer_id) {
  if (shared_) acts()->cancel_transfer(transfer_id);
}

void FloorController::afterCharged(const QString& ticket_id) {
  if (shared_) acts()->after_bill_charged(ticket_id);
}

// --- moves ---

void FloorController::move_party(const QString& source_id, const QString& target_id, std::function<void(bool)> done) {
  const FloorTableStateView* target = shared_ ? table_of(target_id) : nullptr;
  if (!target) {
    if (done) done(false);
    return;
  }
  // The clock may be up to a minute old since the last rebuild, and the rules depend on the time.
  now_ = frame::instant_of(shared_->now_utc());
  if (const auto refusal = move_refusal_key(*target, source_id, live_on(target_id), now_)) {
    toast(*refusal, QStringLiteral("xmark.circle"), QStringLiteral("warning"));
    if (done) done(false);
    return;
  }
  // Taken before the move, because undo() needs to know what the source should look like
  // afterwards.
  const bool target_free = urgency_of(*target, live_on(target_id), now_) == FloorUrgency::free;
  QPointer<FloorController> self(this);
  // Shared by both ways in: called at once for a free target, or kept in swap_done_ until the
  // question is answered.
  auto run = [self, source_id, target_id, target_free, done](bool yes) {
    if (!self || !self->shared_ || !yes) {
      if (done) done(false);
      return;
    }
    self->acts()->swap_tables(source_id, target_id, [self, source_id, target_id, target_free, done](bool moved) {
      if (self && moved && self->shared_) {
        const Undo back{source_id, target_id, target_free};
        frame::show_toast(self->tr(QStringLiteral("tables.moved")), QStringLiteral("checkmark.circle"),
                          QStringLiteral("success"), kUndoSeconds, self->tr(QStringLiteral("order.undo")),
                          [self, back] {
                            if (self) self->undo(back);
                          });
      }
      if (done) done(moved);
    });
  };
  // A free target displaces nobody, so no question is asked.
  if (target_free) return run(true);
  const FloorTableStateView* source = table_of(source_id);
  swap_pending_ = std::make_pair(source_id, target_id);
  swap_done_ = std::move(run);
  emit swapAsked(tr(QStringLiteral("tables.swap")) + u' ' + (source ? source->label : QString()) +
                 QStringLiteral(" ↔ ") + target->label + u'?');
}

void FloorController::answerSwap(bool yes) {
  // Taken out before it runs, so a second answer finds nothing and cannot swap twice.
  auto run = std::exchange(swap_done_, nullptr);
  swap_pending_.reset();
  if (run) run(yes);
}

// Moves the party back, but only if the floor still looks as the move left it. Both the layout and
// the tickets are loaded afresh before deciding.
void FloorController::undo(const Undo& back) {
  if (!shared_) return;
  QPointer<FloorController> self(this);
  // The rules decide on the floor as it is now, not as it was when the move was made.
  Join fresh([self, back] {
    if (!self || !self->shared_) return;
    // Brings live_ and now_ up to the loaded facts; live_on() below would otherwise see the old
    // bills.
    self->rebuild();
    const FloorTableStateView* first = self->table_of(back.source);
    if (!first || !self->table_of(back.target)) return;
    const TicketView* bill = self->live_on(back.source);
    // The rule is asked in reverse: the old source is now the target.
    std::optional<QString> refusal = move_refusal_key(*first, back.target, bill, self->now_);
    const bool free_now = urgency_of(*first, bill, self->now_) == FloorUrgency::free;
    // After a move to a free table the source should be free, and after a swap occupied. If T1
    // went to a free T4 and new guests now sit at T1, it is no longer free, so the undo is refused
    // as stale rather than swapping them.
    if (!refusal && free_now != back.source_was_free) refusal = QStringLiteral("err.move_undo_stale");
    if (refusal) {
      self->toast(*refusal, QStringLiteral("xmark.circle"), QStringLiteral("warning"));
      return;
    }
    self->acts()->swap_tables(back.target, back.source);
  });
  facts()->load_floor(fresh.part());
  facts()->load_open_tickets(fresh.part());
  fresh.seal();
}

// --- ticks ---

void FloorController::syncFloor() { run_sync(); }

// Lets one sync run at a time. Calls made meanwhile are folded into one flag, however many there
// are, and end_sync() deals with them.
void FloorController::run_sync() {
  if (!shared_) return;
  if (syncing_) {
    tick_during_sync_ = true;
    return;
  }
  syncing_ = true;
  QPointer<FloorController> self(this);
  facts()->sync_floor([self] {
    if (self) self->end_sync();
  });
}

// Ends the sync, or first catches up if a tick came during it. syncing_ stays true through the
// local reads, so a tick in that time sets the flag again and leads to one more round; the sync
// ends after a round with no tick.
void FloorController::end_sync() {
  if (!std::exchange(tick_during_sync_, false) || !shared_) {
    syncing_ = false;
    return;
  }
  // What moved the tick meanwhile is read locally: the pull just made covers the rest.
  QPointer<FloorController> self(this);
  Join local([self] {
    if (self) self->end_sync();
  });
  facts()->load_floor(local.part());
  facts()->load_open_tickets(local.part());
  local.seal();
}

void FloorController::on_floor_tick() {
  if (!picker_) run_sync();
}

void FloorController::on_ticket_tick() {
  if (shared_ && !picker_) facts()->load_open_tickets();
}

}  // namespace velto::ui::floor
