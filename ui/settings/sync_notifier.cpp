/*
 * Keeps a snapshot of the core's outbox and sync status and answers every question about waiting,
 * stuck or held commands by filtering that snapshot. load() fills it, started by a sync tick, by a
 * caller, or by after_action() once a push, retry, discard or recover has ended. Health figures
 * are read separately, so a flip of the realtime flag updates them without an outbox read. Core
 * calls reply through callbacks that hold the notifier by QPointer and check it before touching
 * any member. State is set before changed() is emitted, since the properties are read back from
 * it.
 */
#include "settings/sync_notifier.h"

#include <QPromise>

#include <memory>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "settings/waiting_rows.h"

namespace velto::ui::settings {

namespace api = core_bridge::api;
using core_bridge::OutboxItemView;
using core_bridge::Reply;
using core_bridge::SyncStatusView;
using core_bridge::Unit;

// Exact match on three types. Others that mention tickets, such as "settle_open_ticket" or
// "void_ticket_line", do not count, so the tickets-only forms of waiting() and stuck() leave them
// out.
bool is_ticket_op(const QString& op_type) {
  return op_type == QStringLiteral("open_ticket") || op_type == QStringLiteral("ticket_add_round") ||
         op_type == QStringLiteral("void_ticket");
}

QString outbox_op_key(const QString& op_type) {
  // The till and shift spellings share one text key, so both must be tested before the table
  // below, which holds neither.
  if (op_type == QStringLiteral("open_till") || op_type == QStringLiteral("open_shift")) {
    return QStringLiteral("sync.op_open_till");
  }
  if (op_type == QStringLiteral("close_till") || op_type == QStringLiteral("close_shift")) {
    return QStringLiteral("sync.op_close_till");
  }
  // Every command this terminal queues has its own words; a word of some other build reads as itself.
  static const char* const kOwn[] = {"create_order",         "void_order",           "cash_movement",
                                     "open_ticket",          "ticket_add_round",     "void_ticket",
                                     "settle_open_ticket",   "award_loyalty_points", "attach_customer",
                                     "set_ticket_customer",  "lan_mirror",           "refund_order",
                                     "record_staff_drink",   "create_customer",      "void_ticket_line",
                                     "park_held_order",      "claim_held_order",     "release_held_order",
                                     "discard_held_order",   "complete_held_order",  "hold_table",
                                     "release_table",        "clear_table",          "swap_tables",
                                     "seat_booking",         "no_show_booking",      "create_table_transfer",
                                     "cancel_table_transfer", "fulfill_table_transfer", "bump_kitchen",
                                     "unbump_kitchen",       "record_waste",         "spot_report_view"};
  for (const char* own : kOwn) {
    // The key is the prefix plus the type itself: "void_order" gives "sync.op_void_order". A new
    // entry in the table therefore needs a text under exactly that key.
    if (op_type == QLatin1String(own)) return QStringLiteral("sync.op_") + op_type;
  }
  return {};
}

SyncNotifier::SyncNotifier(QObject* parent) : QObject(parent), waiting_rows_(new WaitingRows(this)) {}

SyncNotifier::SyncNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, std::function<void()> refresh_shell,
                           QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      shared_(shared),
      refresh_shell_(std::move(refresh_shell)),
      waiting_rows_(new WaitingRows(this)) {
  // Only health is read here. The outbox stays unknown, and all_clear() false, until a load()
  // succeeds.
  follow_shared();
  read_health();
}

// What the card says follows the outbox and the sync state as they change (a sale queued, sent or
// refused, the service gone or back), not only the connectivity checks' pulses.
void SyncNotifier::follow_shared() {
  if (!shared_) return;
  connect(shared_->realtime_connected(), &frame::FlagNotifier::changed, this, [this] {
    read_health();
    emit changed();
  });
  // Ticks may come faster than loads end. Each starts its own load, and the count in loads_
  // decides which answer is kept.
  connect(shared_->ticks()->sync(), &frame::TickNotifier::changed, this, [this] { load(); });
}

void SyncNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // Without these disconnects the former shared state would go on triggering loads and health
  // reads here. shared_ is a QPointer, so a state already destroyed reads as null and is skipped.
  if (shared_) {
    disconnect(shared_->realtime_connected(), nullptr, this, nullptr);
    disconnect(shared_->ticks()->sync(), nullptr, this, nullptr);
  }
  shared_ = shared;
  follow_shared();
  emit sharedChanged();
  read_health();
  emit changed();
}

void SyncNotifier::read_health() {
  // Without a shared state there is no flag to ask, so the subscription alone decides whether the
  // card says live.
  const bool connected = !shared_ || shared_->realtime_connected()->value();
  const auto subscribed = api::is_realtime_subscribed(scope_core());
  const auto active = api::lan_active(scope_core());
  const bool lan = active.ok() && active.value();
  qint64 skew = 0;
  int peers = 0;
  if (lan) {
    const auto status = api::lan_status(scope_core());
    if (status.ok()) skew = qAbs(status.value().peer_skew_minutes);
    const auto count = api::lan_peer_count(scope_core());
    if (count.ok()) peers = static_cast<int>(count.value());
  }
  const auto server = api::clock_skew_minutes(scope_core());
  // Signs are dropped before comparing, so the larger distance wins: -3 minutes on the LAN and 2
  // on the server give 3. A failed call adds nothing, and with no answer at all the skew stays 0.
  if (server.ok()) skew = qMax<qint64>(skew, qAbs(static_cast<qint64>(server.value())));
  health_ = health_of(connected && subscribed.ok() && subscribed.value(), skew, peers);
}

QVariantMap SyncNotifier::health_of(bool live, qint64 skew, int peers) {
  return {{QStringLiteral("live"), live}, {QStringLiteral("skew"), skew}, {QStringLiteral("peers"), peers}};
}

WaitingRows::WaitingRows(SyncNotifier* sync) : frame::KeyedListModel(sync), sync_(sync) {}

QVariant WaitingRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const OutboxItemView& item = rows_[index.row()];
  switch (role) {
    case IdRole: return item.id;
    case OpTypeRole: return item.op_type;
    case OpKeyRole: return outbox_op_key(item.op_type);
    case StampRole: {
      auto at = stamps_.constFind(item.event_at);
      // Rows with the same event time share one formatted stamp. When formatting fails,
      // formatStamp() hands back the raw text, and that is cached as well.
      if (at == stamps_.constEnd()) at = stamps_.insert(item.event_at, sync_->formatStamp(item.event_at));
      return *at;
    }
    case AttemptsRole: return item.attempts;
    case StatusRole: return item.status;
    default: return {};
  }
}

QHash<int, QByteArray> WaitingRows::roleNames() const {
  return {{IdRole, "itemId"}, {OpTypeRole, "opType"}, {OpKeyRole, "opKey"},
          {StampRole, "stamp"}, {AttemptsRole, "attempts"}, {StatusRole, "status"}};
}

// The cache is emptied as a whole, and only once it outgrows the list: 5 stamps against 3 rows
// clears all 5, and data() formats again on demand. With equal counts, an old stamp may stay.
void WaitingRows::apply(const QList<OutboxItemView>& next) {
  apply_keyed(rows_, next, [](const OutboxItemView& item) { return item.id; });
  // Stamps of times no longer listed go.
  if (stamps_.size() > rows_.size()) stamps_.clear();
}

QString SyncNotifier::formatStamp(const QString& stamp) const {
  const auto formatted = api::format_stamp(scope_core(), stamp);
  return formatted.ok() ? formatted.value() : stamp;
}

QVariantList SyncNotifier::to_qml(const QList<OutboxItemView>& items) {
  QVariantList out;
  out.reserve(items.size());
  for (const auto& item : items) out.append(QVariant::fromValue(item));
  return out;
}

QList<OutboxItemView> SyncNotifier::held(bool tickets_only) const {
  // Held commands are not reported in the tickets-only view; blocked() answers 0 there to match.
  if (tickets_only) return {};
  QList<OutboxItemView> out;
  for (const auto& item : outbox_) {
    if (item.held) out.append(item);
  }
  return out;
}

QList<OutboxItemView> SyncNotifier::stuck(bool tickets_only) const {
  QList<OutboxItemView> out;
  for (const auto& item : outbox_) {
    // The held flag is not looked at, so a dead command that is also held appears in both stuck()
    // and held().
    if (item.status == QStringLiteral("dead") && (!tickets_only || is_ticket_op(item.op_type))) out.append(item);
  }
  return out;
}

QList<OutboxItemView> SyncNotifier::waiting(bool tickets_only) const {
  QList<OutboxItemView> out;
  for (const auto& item : outbox_) {
    if (item.status != QStringLiteral("dead") && !item.held && (!tickets_only || is_ticket_op(item.op_type))) {
      out.append(item);
    }
  }
  return out;
}

int SyncNotifier::blocked(bool tickets_only) const {
  if (tickets_only) return 0;
  // The list goes before the status figure: 2 held items with a status count of 5 give 2, while no
  // held items give 5.
  const auto n = held().size();
  if (n > 0) return static_cast<int>(n);
  return status_ ? static_cast<int>(status_->blocked_count) : 0;
}

bool SyncNotifier::held_behind_open() const {
  for (const auto& item : stuck()) {
    if (item.op_type == QStringLiteral("open_till") || item.op_type == QStringLiteral("open_shift")) return true;
  }
  return false;
}

bool SyncNotifier::held_blocks_close() const {
  for (const auto& item : held()) {
    if (item.op_type == QStringLiteral("close_till") || item.op_type == QStringLiteral("close_shift")) return true;
  }
  return false;
}

bool SyncNotifier::all_clear(bool tickets_only) const {
  // The known flag comes first because an outbox never read is empty too and would otherwise pass
  // as all sent.
  return outbox_known_ && waiting(tickets_only).isEmpty() && stuck(tickets_only).isEmpty() && blocked(tickets_only) == 0;
}

void SyncNotifier::report_error(const core_bridge::VeltoError& error) const {
  if (shared_) shared_->connectivity_refresh()->report_error(error);
}

QFuture<void> SyncNotifier::load() {
  // Each load takes the next number, and its answer is used only if no later load has started
  // since.
  const std::uint64_t load = ++loads_;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  QPointer<SyncNotifier> self(this);
  frame::when(api::list_outbox(scope_core()), [self, load, promise](Reply<QList<OutboxItemView>> items) {
    if (!self || load != self->loads_) {
      // An overtaken load still finishes its promise, so whatever waits on it, such as
      // after_action(), goes on. A finished future means the load has ended, not that the outbox
      // was replaced.
      promise->finish();
      return;
    }
    self->report_of(items);
    const Reply<SyncStatusView> status = api::sync_status(self->scope_core());
    self->report_of(status);
    if (items.ok()) {
      // The outbox must be replaced before the rows are applied, because waiting() filters
      // outbox_.
      self->outbox_ = items.value();
      self->waiting_rows_->apply(self->waiting());
    }
    self->outbox_known_ = items.ok();
    if (status.ok()) self->status_ = status.value();
    self->read_health();
    emit self->changed();
    promise->finish();
  });
  return done;
}

void SyncNotifier::after_action(bool catalog) {
  QPointer<SyncNotifier> self(this);
  frame::when(load(), [self, catalog] {
    if (!self) return;
    // Runs after the load has ended, whether or not its reads succeeded. The callback may be
    // empty, and calling an empty std::function throws.
    if (self->refresh_shell_) self->refresh_shell_();
    if (catalog && self->shared_) self->shared_->ticks()->catalog()->bump();
  });
}

void SyncNotifier::push(bool full) {
  if (pushing_) return;
  pushing_ = true;
  recovered_.reset();
  read_health();
  emit changed();
  QPointer<SyncNotifier> self(this);
  // One handle serves the whole chain, so a change of shared state midway does not split a push
  // between two cores, and the remaining steps still run if the notifier is destroyed.
  const core_bridge::CoreHandle core = scope_core();
  // Both branches must end here, or pushing_ stays set and no later push starts. The guard drops
  // before the closing load, so a new push may begin while that load runs.
  auto done = [self] {
    if (!self) return;
    self->pushing_ = false;
    self->read_health();
    emit self->changed();
    self->after_action(true);
  };
  frame::when(api::refresh_connectivity(core), [self, core, full, done](Reply<bool> probed) {
    if (self) self->report_of(probed);
    // A failed probe is reported but does not stop the push. In the same way, a failed sync_now is
    // still followed by the catalog refresh.
    if (full) {
      frame::when(api::sync_full(core), [self, done](Reply<SyncStatusView> synced) {
        if (self) self->report_of(synced);
        done();
      });
      return;
    }
    frame::when(api::sync_now(core), [self, core, done](Reply<SyncStatusView> synced) {
      if (self) self->report_of(synced);
      frame::when(api::refresh_catalog(core), [self, done](Reply<Unit> refreshed) {
        if (self) self->report_of(refreshed);
        done();
      });
    });
  });
}

void SyncNotifier::set_own_till_id(const QString& id) {
  if (own_till_id_ == id) return;
  own_till_id_ = id;
  emit changed();
}

void SyncNotifier::recover() {
  if (recovering_) return;
  recovered_.reset();
  if (own_till_id_.isEmpty()) {
    // Zero is a real result here, unlike the unset value left by a failed call. The lists and the
    // shell are still read again.
    recovered_ = 0;
    emit changed();
    after_action(false);
    return;
  }
  recovering_ = true;
  emit changed();
  QPointer<SyncNotifier> self(this);
  frame::when(api::retry_till_outbox(scope_core(), own_till_id_), [self](Reply<quint32> revived) {
    if (!self) return;
    self->report_of(revived);
    self->recovering_ = false;
    // recovered_ was cleared at the start, so a failure leaves it unset: 3 commands revived shows
    // 3, an error shows no number.
    if (revived.ok()) self->recovered_ = revived.value();
    emit self->changed();
    self->after_action(false);
  });
}

void SyncNotifier::retryAll() {
  QPointer<SyncNotifier> self(this);
  frame::when(api::retry_outbox(scope_core()), [self](Reply<Unit> reply) {
    if (!self) return;
    self->report_of(reply);
    self->after_action(false);
  });
}

void SyncNotifier::discard(const QString& id) {
  QPointer<SyncNotifier> self(this);
  // The bool in the reply is not used. The item leaves the lists only when the load that follows
  // reads an outbox without it.
  frame::when(api::discard_outbox_item(scope_core(), id), [self](Reply<bool> reply) {
    if (!self) return;
    self->report_of(reply);
    self->after_action(false);
  });
}

}  // namespace velto::ui::settings
