/*
 * Keeps the kitchen board in step with the core through two nested keyed models: ticket rows, each
 * with its own lines model. Replies come back asynchronously and are dropped once the notifier is
 * gone; board and outbox reads are also numbered, so an older reply can't overwrite a newer one. A
 * bump pins its ticket, sets a busy mark, calls the core, clears the mark and then moves the
 * shared revision, which leads back to load. Rows are never edited by a command, only by the next
 * read. Busy marks live both here and in the tickets model, so they must change through
 * set_line_busy and set_bumping_all.
 */
#include "queue/kds_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "core_bridge/ui_text.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"
#include "frame/timer_source.h"
#include "queue/kds_lines_model.h"
#include "queue/kds_tickets_model.h"
#include "queue/queue_rules.h"

#include <algorithm>

namespace velto::ui::queue {

namespace api = core_bridge::api;
using core_bridge::KdsLineView;
using core_bridge::KdsStationView;
using core_bridge::KdsTicketView;
using core_bridge::OutboxItemView;
using core_bridge::Reply;
using core_bridge::Unit;
using core_bridge::VeltoError;

namespace {

QString opt(const std::optional<QString>& v) { return v.value_or(QString()); }

// Limits the refused count and the discard to the kitchen's two commands; other dead items in the
// outbox are left out of both.
bool is_kitchen_bump(const OutboxItemView& item) {
  return item.op_type == QLatin1String("bump_kitchen") || item.op_type == QLatin1String("unbump_kitchen");
}

}  // namespace

QVariant KdsLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const BoardLine& l = rows_[index.row()];
  switch (role) {
    case IdRole: return l.id;
    // Hands out only the KdsLineView part of the row; whatever BoardLine adds to it is not in this
    // record.
    case LineRole: return QVariant::fromValue(static_cast<const KdsLineView&>(l));
    case Qt::DisplayRole:
    case NameRole: return l.name;
    case QtyRole: return l.qty;
    case SizeRole: return opt(l.size_label);
    case ModifiersRole: return QStringList(l.modifiers);
    case NotesRole: return opt(l.notes).trimmed();
    case StationRole: return opt(l.station_name).trimmed();
    case BumpedRole: return l.bumped;
    case ComboRole: return l.combo ? l.combo->name : QString();
    // Read from the shared set at each ask, not stored in the row, so a change of the set shows
    // only after busy_changed has announced it.
    case BusyRole: return busy_ != nullptr && busy_->contains(l.id);
    case VoidedRole: return l.voided;
    default: return {};
  }
}

QHash<int, QByteArray> KdsLinesModel::roleNames() const {
  return {{IdRole, "lineId"},           {LineRole, "line"},       {NameRole, "name"},
          {QtyRole, "qty"},             {SizeRole, "sizeLabel"},  {ModifiersRole, "modifiers"},
          {NotesRole, "notes"},         {StationRole, "stationName"}, {BumpedRole, "bumped"},
          {ComboRole, "comboName"},     {BusyRole, "busy"},       {VoidedRole, "voided"}};
}

void KdsLinesModel::apply(const QList<BoardLine>& next) {
  apply_keyed(rows_, next, [](const BoardLine& l) { return l.id; });
}

// The result lets the tickets model stop looking at the first ticket that has the line.
bool KdsLinesModel::busy_changed(const QString& id) {
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) {
      emit dataChanged(index(i), index(i), {BusyRole});
      return true;
    }
  }
  return false;
}

QVariant KdsTicketsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const BoardTicket& t = rows_[index.row()];
  switch (role) {
    case IdRole: return t.id;
    case TicketRole: return QVariant::fromValue(static_cast<const KdsTicketView&>(t));
    case TableLabelRole: return opt(t.table_label);
    case KitchenRefRole: return opt(t.kitchen_ref);
    case RoundRole: return t.round_number;
    case SourceRole: return t.source_type;
    case StatusRole: return t.status;
    case CreatedAtRole: return t.created_at;
    case ReadyRole: return kds_ticket_ready(t);
    // value() gives null where lines_ has no entry for the row, instead of reading out of range.
    case LinesRole: return QVariant::fromValue<QObject*>(lines_.value(index.row()));
    case BumpingAllRole: return bumping_all_.contains(t.id);
    default: return {};
  }
}

QHash<int, QByteArray> KdsTicketsModel::roleNames() const {
  return {{IdRole, "ticketId"},     {TicketRole, "ticket"},   {TableLabelRole, "tableLabel"},
          {KitchenRefRole, "kitchenRef"}, {RoundRole, "roundNumber"}, {SourceRole, "sourceType"},
          {StatusRole, "status"},   {CreatedAtRole, "createdAt"}, {ReadyRole, "ready"},
          {LinesRole, "lines"},     {BumpingAllRole, "bumpingAll"}};
}

// Puts the pinned ticket back in the row it has now, whatever place the new order gives it. With
// rows A, B, C, B pinned and a new order A, C, B, B moves from 2 to 1 and the board stays A, B, C.
// A pinned ticket that is new or gone changes nothing.
void KdsTicketsModel::apply(const QList<BoardTicket>& next, const QString& pinned) {
  QList<BoardTicket> placed = next;
  if (!pinned.isEmpty()) {
    const auto at = [&pinned](const QList<BoardTicket>& rows) {
      for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == pinned) return i;
      }
      return qsizetype(-1);
    };
    const qsizetype was = at(rows_);
    const qsizetype now = at(placed);
    // The board may have shrunk: a ticket that was in row 4 goes to row 2, the last, when three
    // are left.
    if (was >= 0 && now >= 0) placed.move(now, std::min(was, placed.size() - 1));
  }
  apply_keyed(
      rows_, placed, [](const BoardTicket& t) { return t.id; },
      [this](int i) {
        // lines_ runs parallel to rows_: each insert, move and removal of a row must be repeated
        // here at the same index, or a ticket shows another one's lines. Every lines model gets
        // the address of the same busy set, so one insert there serves them all.
        auto* lines = new KdsLinesModel(&busy_lines_, this);
        lines->apply(rows_[i].lines);
        lines_.insert(i, lines);
      },
      [this](int from, int to) { lines_.move(from, to); },
      [this](int i) { delete lines_.takeAt(i); },
      // A kept ticket's lines change by rows too, so each line row keeps its state.
      [this](int i, const BoardTicket& want) { lines_[i]->apply(want.lines); });
}

// The set changes before the row is told, because the view reads BusyRole back from it. A mark
// that is already as asked sends no signal.
void KdsTicketsModel::set_line_busy(const QString& line_id, bool busy) {
  if (busy ? busy_lines_.contains(line_id) : !busy_lines_.contains(line_id)) return;
  if (busy) {
    busy_lines_.insert(line_id);
  } else {
    busy_lines_.remove(line_id);
  }
  for (KdsLinesModel* lines : lines_) {
    if (lines->busy_changed(line_id)) return;
  }
}

// The mark is kept even when the ticket has no row, so a ticket that comes back while its bump-all
// runs shows it again.
void KdsTicketsModel::set_bumping_all(const QString& ticket_id, bool bumping) {
  if (bumping ? bumping_all_.contains(ticket_id) : !bumping_all_.contains(ticket_id)) return;
  if (bumping) {
    bumping_all_.insert(ticket_id);
  } else {
    bumping_all_.remove(ticket_id);
  }
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == ticket_id) {
      emit dataChanged(index(i), index(i), {BumpingAllRole});
      return;
    }
  }
}

KdsNotifier::KdsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, std::optional<QString> station,
                         QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared), station_(std::move(station)),
      tickets_(new KdsTicketsModel(this)), clock_(&frame::steady_now_ms) {
  // Without a shared state no outside signal starts a read; commands then reach load directly
  // through changed_by_command.
  if (!shared) return;
  connect(revision(*shared), &frame::TickNotifier::changed, this, &KdsNotifier::load);
  connect(shared->ticks()->kitchen(), &frame::TickNotifier::changed, this, &KdsNotifier::load);
  connect(shared->connectivity_pulse(), &frame::TickNotifier::changed, this, &KdsNotifier::loadOutbox);
  // The core names the lines in the language in force: a change of language reads them again.
  connect(Texts::instance(), &Texts::revisionChanged, this, &KdsNotifier::load);
}

KdsNotifier* KdsNotifier::of(frame::SharedState& shared, const std::optional<QString>& station) {
  // The "s:" keeps a station with an empty id apart from no station: "kds-notifier:s:" against
  // "kds-notifier:". Station 7 gives "kds-notifier:s:7".
  const QString name = QStringLiteral("kds-notifier:") + (station ? QStringLiteral("s:") + *station : QString());
  if (auto* found = shared.findChild<KdsNotifier*>(name, Qt::FindDirectChildrenOnly)) return found;
  auto* made = new KdsNotifier(shared.core(), &shared, station, &shared);
  made->setObjectName(name);
  return made;
}

// Found by its name among the shared state's direct children, so every notifier of the scope
// connects to the same object whoever asks first. The shared state owns it.
frame::TickNotifier* KdsNotifier::revision(frame::SharedState& shared) {
  const QString name = QStringLiteral("kds-revision");
  if (auto* found = shared.findChild<frame::TickNotifier*>(name, Qt::FindDirectChildrenOnly)) return found;
  auto* made = new frame::TickNotifier(&shared);
  made->setObjectName(name);
  return made;
}

QVariantList KdsNotifier::qml_stations() const {
  QVariantList out;
  for (const KdsStationView& s : stations_) out.append(QVariant::fromValue(s));
  return out;
}

int KdsNotifier::firing_count() const {
  int n = 0;
  for (const BoardTicket& t : tickets_->rows()) n += t.status == QLatin1String("firing") ? 1 : 0;
  return n;
}

// The result also depends on skew_, which a binding that calls this can't notice by itself;
// skewChanged is its cue to ask again.
int KdsNotifier::ageMinutes(const QString& created_at, double now_utc_ms) const {
  return kds_age_minutes(created_at, static_cast<std::int64_t>(now_utc_ms), skew_);
}

void KdsNotifier::load() {
  // With reads 4 and 5 under way, the reply to 4 finds loads_ at 5 and is dropped, even if it
  // arrives last.
  const quint64 read = ++loads_;
  frame::when(api::kds_board(core_, station_),
              [self = QPointer<KdsNotifier>(this), read](Reply<QList<core_bridge::KdsBoardTicket>> reply) {
        // Gone, or a later read started: only the latest read's outcome counts (the later one also
        // reads the outbox).
        if (!self || read != self->loads_) return;
        if (reply.ok()) {
          // Runs before apply, so the load that ends the pin already shows the core's order.
          // Touched at 10000, a ticket is still held at 13999 and let go at 14000.
          if (!self->pinned_.isEmpty() && self->clock_() - self->touched_at_ >= kSettleMs) self->pinned_.clear();
          self->tickets_->apply(board_tickets(reply.value()), self->pinned_);
          self->loaded_ = true;
          self->load_failed_ = false;
          const auto skew = api::clock_skew_minutes(self->core_);
          const int was = self->skew_;
          // A skew that can't be read counts as 0, so ages then follow this terminal's clock.
          self->skew_ = skew.ok() ? skew.value() : 0;
          if (self->skew_ != was) emit self->skewChanged();
        } else {
          if (const VeltoError* error = reply.error(); error && self->shared_) {
            self->shared_->connectivity_refresh()->report_error(*error);
          }
          // load_failed_ and loaded_ are never both true: a failure counts only before the first
          // success, and a success clears it.
          if (!self->loaded_) self->load_failed_ = true;
        }
        emit self->changed();
        // Also runs after a failed board read, so the online flag and the refused count can still
        // move on.
        self->loadOutbox();
      });
}

void KdsNotifier::loadStations() {
  frame::when(api::kds_list_stations(core_), [self = QPointer<KdsNotifier>(this)](Reply<QList<KdsStationView>> reply) {
                                       if (!self || !reply.ok()) return;
                                       self->stations_ = reply.value();
                                       emit self->changed();
                                     });
}

void KdsNotifier::loadOutbox() {
  const quint64 read = ++outboxes_;
  const auto status = api::sync_status(core_);
  if (!status.ok()) return;
  // Taken now but stored only with the outbox reply, so the flag and the refused bumps change
  // together or not at all.
  const bool online = status.value().online;
  frame::when(api::list_outbox(core_),
              [self = QPointer<KdsNotifier>(this), read, online](Reply<QList<OutboxItemView>> reply) {
        if (!self || read != self->outboxes_ || !reply.ok()) return;
        QList<OutboxItemView> dead;
        for (const OutboxItemView& item : reply.value()) {
          if (is_kitchen_bump(item) && item.status == QLatin1String("dead")) dead.append(item);
        }
        self->online_ = online;
        self->dead_bumps_ = dead;
        emit self->changed();
      });
}

// Gives a copy, so the line stays valid when a later read replaces the rows.
std::optional<BoardLine> KdsNotifier::line_of(const QString& id) const {
  for (const BoardTicket& t : tickets_->rows()) {
    for (const BoardLine& l : t.lines) {
      if (l.id == id) return l;
    }
  }
  return std::nullopt;
}

// Only one ticket is pinned at a time: a touch on another takes over, and one on the same ticket
// starts the settle time again.
void KdsNotifier::touch(const QString& ticket_id) {
  pinned_ = ticket_id;
  touched_at_ = clock_();
}

void KdsNotifier::setBumped(const QString& line_id, bool bumped) {
  if (busy_lines_.contains(line_id)) return;
  // A line that isn't on the board passes this check: its command is still sent, but no ticket is
  // pinned.
  if (const auto line = line_of(line_id); line && line->voided) return;
  for (const BoardTicket& t : tickets_->rows()) {
    for (const BoardLine& l : t.lines) {
      if (l.id == line_id) touch(t.id);
    }
  }
  // Set before the call starts, so that the reply, however soon it is handled, finds the mark to
  // clear.
  set_line_busy(line_id, true);
  emit changed();
  auto call = bumped ? api::kds_bump(core_, line_id) : api::kds_unbump(core_, line_id);
  frame::when(call, [self = QPointer<KdsNotifier>(this), line_id](Reply<Unit> reply) {
    if (!self) return;
    if (const VeltoError* error = reply.error()) self->fail(*error);
    // Comes off after a failure too, otherwise the line would refuse every later tap.
    self->set_line_busy(line_id, false);
    emit self->changed();
    self->changed_by_command();
  });
}

// Goes by the state of the last read, and does nothing for a line that has left the board.
void KdsNotifier::toggleLine(const QString& line_id) {
  const auto line = line_of(line_id);
  if (!line) return;
  setBumped(line_id, !line->bumped);
}

// Fixes the list of lines at the tap: of four lines, the second bumped and the third voided, it
// takes the first and the fourth. Lines that a later read brings are not added.
void KdsNotifier::bumpAll(const QString& ticket_id) {
  if (bumping_all_.contains(ticket_id)) return;
  QStringList open;
  for (const BoardTicket& t : tickets_->rows()) {
    if (t.id != ticket_id) continue;
    for (const BoardLine& l : t.lines) {
      if (!l.bumped && !l.voided) open.append(l.id);
    }
  }
  // With nothing open, no ticket is pinned or marked and no read starts.
  if (open.isEmpty()) return;
  touch(ticket_id);
  set_bumping_all(ticket_id, true);
  emit changed();
  bump_next(ticket_id, open);
}

// Sends one line, and its reply calls this again with the rest, so the core gets one bump of the
// run at a time. With a, b, c and b busy, a is sent, b is skipped, c is sent, and the empty list
// then ends the run.
void KdsNotifier::bump_next(const QString& ticket_id, QStringList lines) {
  // A line under its own bump or unbump is left to that call.
  while (!lines.isEmpty() && busy_lines_.contains(lines.first())) lines.removeFirst();
  // Also reached without any call when every line left was busy; the mark must come off here all
  // the same.
  if (lines.isEmpty()) {
    set_bumping_all(ticket_id, false);
    emit changed();
    changed_by_command();
    return;
  }
  const QString line = lines.takeFirst();
  frame::when(api::kds_bump(core_, line), [self = QPointer<KdsNotifier>(this), ticket_id, lines](Reply<Unit> reply) {
                                    if (!self) return;
                                    if (reply.ok()) {
                                      self->bump_next(ticket_id, lines);
                                      return;
                                    }
                                    if (const VeltoError* error = reply.error()) self->fail(*error);
                                    // Lines bumped before the failure stay bumped and the rest are
                                    // dropped; the read that follows shows which is which.
                                    self->set_bumping_all(ticket_id, false);
                                    emit self->changed();
                                    self->changed_by_command();
                                  });
}

void KdsNotifier::retryRefused() {
  frame::when(api::retry_outbox(core_), [self = QPointer<KdsNotifier>(this)](Reply<Unit> reply) {
    if (!self) return;
    if (const VeltoError* error = reply.error()) self->fail(*error);
    // Reads again after a failure too, so the refused count follows what the outbox holds.
    self->changed_by_command();
  });
}

// The list is passed by value, so an outbox read that replaces dead_bumps_ midway doesn't change
// the run.
void KdsNotifier::discardRefused() { discard_next(dead_bumps_); }

void KdsNotifier::discard_next(QList<OutboxItemView> items) {
  // An empty list still moves the revision, so a call with nothing to discard also reads the board
  // again.
  if (items.isEmpty()) {
    changed_by_command();
    return;
  }
  const QString id = items.takeFirst().id;
  frame::when(api::discard_outbox_item(core_, id), [self = QPointer<KdsNotifier>(this), items](Reply<bool> reply) {
                                             if (!self) return;
                                             // Only the call's success counts; the bool in the
                                             // reply is not looked at.
                                             if (reply.ok()) {
                                               self->discard_next(items);
                                               return;
                                             }
                                             if (const VeltoError* error = reply.error()) self->fail(*error);
                                             self->changed_by_command();
                                           });
}

// The toast shows even without a shared state; the PIN request and the connectivity report need
// one.
void KdsNotifier::fail(const VeltoError& error) {
  if (shared_) {
    if (error.kind == VeltoError::Kind::Unauthenticated) {
      const auto session = api::current_session(core_);
      // Without a session there is nobody to ask for a PIN again, so only the report and the toast
      // remain.
      if (session.ok() && session.value()) shared_->reauth_request()->bump();
    }
    shared_->connectivity_refresh()->report_error(error);
  }
  const QString text =
      core_bridge::human_message(error, [](const QString& key) { return Texts::instance()->tr(key); });
  AppToastNotifier::instance()->show(text, QStringLiteral("xmark.circle"), QStringLiteral("danger"),
                                     AppToastNotifier::Options{});
}

// Updates this notifier's set, which guards the taps, and the model's, which the rows show;
// changing one alone would let them disagree.
void KdsNotifier::set_line_busy(const QString& line_id, bool busy) {
  if (busy) {
    busy_lines_.insert(line_id);
  } else {
    busy_lines_.remove(line_id);
  }
  tickets_->set_line_busy(line_id, busy);
}

void KdsNotifier::set_bumping_all(const QString& ticket_id, bool bumping) {
  if (bumping) {
    bumping_all_.insert(ticket_id);
  } else {
    bumping_all_.remove(ticket_id);
  }
  tickets_->set_bumping_all(ticket_id, bumping);
}

// Moving the revision already runs this notifier's own load through the constructor's connection,
// so calling load as well would read the board twice. The direct call serves a notifier with no
// shared state, or one whose shared state is gone.
void KdsNotifier::changed_by_command() {
  if (shared_) {
    revision(*shared_)->bump();
  } else {
    load();
  }
}

}  // namespace velto::ui::queue
