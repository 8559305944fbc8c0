/*
 * Caches what the scope knows of its session, connection, till and floor, and signals when it
 * changes. `ensure_started` reads the session and, for a new user, starts a chain: the till
 * figures and open tickets first, then the floor, then a connectivity probe, and last a floor pull
 * that the caller's `done` does not wait for. Later, the connectivity pulse, the floor tick and a
 * language switch refresh parts of it. A failed floor, ticket or till read leaves the cached value
 * standing and is reported to the connectivity refresh.
 */
#include "frame/scope_facts.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <utility>

#include "core_bridge/gen/records.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/reply.h"
#include "core_bridge/wire.h"
#include "design_system/texts.h"
#include "frame/calls.h"
#include "frame/providers.h"

namespace velto::ui::frame {

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::VeltoError;


ScopeFacts::ScopeFacts(SharedState* shared, QObject* parent) : QObject(parent), shared_(shared) {
  if (!shared) return;
  // A fresh terminal's first pull brings its tables after the start read a floor still empty: the
  // pull's floor tick reads it again.
  connect(shared->ticks()->floor(), &TickNotifier::changed, this, [this] {
    if (started_for_) load_floor();
  });
  // The core names the bills' lines in the language in force: a switch of language reads the open
  // tickets again, so an open bill page and the floor's panes name their items in the new one.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    if (tickets_read_) load_open_tickets();
  });
}

ScopeFacts::ScopeFacts(core_bridge::CoreHandle core, QObject* parent) : QObject(parent), core_(std::move(core)) {}

// Looked up at each call, because the shared state builds this object in its own constructor,
// before `set_core` can have run. Until that handle is valid, the own one is used.
core_bridge::CoreHandle ScopeFacts::core() const {
  return shared_ && shared_->core().valid() ? shared_->core() : core_;
}

void ScopeFacts::report(const VeltoError& error) const {
  if (shared_) shared_->connectivity_refresh()->report_error(error);
}

void ScopeFacts::read_session() {
  const core_bridge::CoreHandle c = core();
  const auto session = api::current_session(c);
  // A session that cannot be read counts as no session: the user becomes empty and the currency
  // and name blank.
  const std::optional<core_bridge::SessionSnapshot> s = session.ok() ? session.value() : std::nullopt;
  const auto can = [&c](const QString& capability) {
    const Reply<bool> r = api::can(c, capability);
    return r.ok() && r.value();
  };
  const std::optional<QString> user = s ? std::optional<QString>(s->user_id) : std::nullopt;
  // Either right is enough not to be a waiter: a user with only `till.open` gets the till's reads.
  // A failed lookup counts as a right not held.
  const bool waiter = !(can(QStringLiteral("payments.take")) || can(QStringLiteral("till.open")));
  const QString currency = s ? s->currency_code : QString();
  const QString name = s ? s->display_name : QString();
  const bool require_table = s ? s->require_table_for_orders : false;
  if (user == user_id_ && waiter == is_waiter_ && currency == currency_ && name == display_name_ &&
      require_table == require_table_)
    return;
  user_id_ = user;
  is_waiter_ = waiter;
  currency_ = currency;
  display_name_ = name;
  require_table_ = require_table;
  emit changed();
}

bool ScopeFacts::may(const QString& capability) const {
  const Reply<bool> r = api::can(core(), capability);
  return r.ok() && r.value();
}

void ScopeFacts::ensure_started(Done done) {
  read_session();
  // `started_` is needed beside the user: with nobody signed in both users are empty and equal,
  // and the first call would otherwise be taken for a repeat.
  if (started_ && started_for_ == user_id_) return finish(done);
  started_ = true;
  started_for_ = user_id_;
  start(std::move(done));
  if (started_for_) emit started();
}

void ScopeFacts::follow_pulse() {
  // Connecting a second time would run the status read twice for one pulse.
  if (following_pulse_ || !shared_) return;
  following_pulse_ = true;
  connect(shared_->connectivity_pulse(), &TickNotifier::changed, this, [this] { sync_from_status(); });
}

void ScopeFacts::start(Done done) {
  read_clock_skew();
  // The floor waits for the reads that take a part below: the open tickets for everyone, the till
  // figures only when the user is not a waiter.
  Join first([this, done = std::move(done)] {
    load_floor([this, done] {
      refresh_connectivity([this, done] {
        sync_floor();
        finish(done);
      });
    });
  });
  if (!is_waiter_) {
    emit tillReconcileRequested();
    load_till_stats(first.part());
  }
  load_open_tickets(first.part());
  first.seal();
}

void ScopeFacts::read_clock_skew() {
  const Reply<qint32> skew = api::clock_skew_minutes(core());
  if (!skew.ok() || skew.value() == clock_skew_) return;
  clock_skew_ = skew.value();
  emit changed();
}

void ScopeFacts::refresh_connectivity(Done done) {
  when(api::refresh_connectivity(core()), this, [this, done = std::move(done)](Reply<bool> r) {
    if (auto error = failure_of(r)) report(*error);
    // A failed probe is passed as false, not as an empty optional, so it counts as offline even
    // when the status cannot be read.
    sync_from_status(r.ok() && r.value());
    finish(done);
  });
}

void ScopeFacts::sync_from_status(std::optional<bool> online) {
  const core_bridge::CoreHandle c = core();
  const Reply<core_bridge::SyncStatusView> status = api::sync_status(c);
  // An unreadable status alone changes nothing (quietly: the pulse that asked is the watch's own);
  // after a probe, the probe's answer stands and the failure goes to the watch.
  if (!status.ok() && !online) return;
  if (auto error = failure_of(status)) report(*error);
  // The old values are kept because the two steps at the end act on a change, not on a state.
  const bool was_online = online_;
  const bool was_paused = sync_auth_paused_;
  const Reply<qint32> skew = api::clock_skew_minutes(c);
  // This asks whether a probe's answer was given, not whether it was true. The answer outranks the
  // status: a probe of false with a status of online leaves `online_` false.
  if (online) {
    online_ = *online;
  } else if (status.ok()) {
    online_ = status.value().online;
  }
  if (status.ok()) {
    sync_auth_paused_ = status.value().auth_paused;
    pending_count_ = static_cast<int>(status.value().pending_count);
    sync_failed_ = static_cast<int>(status.value().dead_count);
  }
  if (skew.ok()) clock_skew_ = skew.value();
  emit changed();
  // Only the step into the pause asks for a sign-in: a pause read as false, true, true, false,
  // true bumps twice. Both steps follow the signal, when the new values are already stored.
  if (sync_auth_paused_ && !was_paused && shared_) shared_->reauth_request()->bump();
  if (!was_online && online_ && !is_waiter_) reconcile_after_return_pass();
}

void ScopeFacts::reconcile_after_return_pass() {
  // A connection that drops and returns while the pass is running does not start a second one.
  if (return_pass_running_) return;
  return_pass_running_ = true;
  // The till is read against what this return sent and pulled, not against the outbox before it.
  when(api::sync_now(core()), this, [this](const Reply<core_bridge::SyncStatusView>&) {
    return_pass_running_ = false;
    // The reply is not looked at, so the till is reconciled after a failed pass too. The role is
    // checked again, as the user may have changed during the pass.
    if (!is_waiter_) emit tillReconcileRequested();
  });
}

void ScopeFacts::load_till_stats(Done done) {
  if (is_waiter_) return finish(done);
  const core_bridge::CoreHandle c = core();
  const Reply<bool> visible = api::till_figures_visible(c);
  // Hidden or unreadable figures are no error: the cached ones stay, and `done` still runs so that
  // the start is not held up.
  if (!visible.ok() || !visible.value()) return finish(done);
  when(api::list_till_orders(c), this, [this, c, done = std::move(done)](Reply<QList<core_bridge::OrderSummaryView>> orders) {
    if (auto error = failure_of(orders)) {
      report(*error);
      return finish(done);
    }
    when(api::till_stats_checked(c, orders.value()), this, [this, done](Reply<core_bridge::TillStatsView> stats) {
      if (auto error = failure_of(stats)) {
        report(*error);
      } else {
        till_sales_ = stats.value().total_minor;
        till_orders_ = stats.value().orders;
        emit changed();
      }
      finish(done);
    });
  });
}

// --- the floor and its open bills ---

std::optional<QString> ScopeFacts::table_label(const std::optional<QString>& table_id) const {
  if (!floor_ || !table_id) return std::nullopt;
  for (const auto& t : floor_->tables) {
    if (t.id == *table_id) return t.label;
  }
  return std::nullopt;
}

void ScopeFacts::load_floor(Done done) {
  const core_bridge::CoreHandle c = core();
  // The three reads run one after another and a failed one does not stop the next. Their results
  // are stored together after the last, so listeners get one signal, and a part that failed keeps
  // its former value.
  when(api::floor_layout(c), this, [this, c, done = std::move(done)](Reply<core_bridge::FloorLayoutView> floor) {
    if (auto error = failure_of(floor)) report(*error);
    when(api::list_transfer_queue(c), this,
         [this, c, done, floor](Reply<QList<core_bridge::TransferQueueView>> transfers) {
           if (auto error = failure_of(transfers)) report(*error);
           when(api::list_arrivals(c), this,
                [this, done, floor, transfers](Reply<QList<core_bridge::BookingView>> arrivals) {
                  if (auto error = failure_of(arrivals)) report(*error);
                  if (floor.ok()) floor_ = floor.value();
                  if (transfers.ok()) transfers_ = transfers.value();
                  // Arrivals are the bookings still to come: one seated (here or by a bill that
                  // names it) has arrived, and offers no seating or no-show.
                  if (arrivals.ok()) {
                    arrivals_.clear();
                    for (const core_bridge::BookingView& b : arrivals.value())
                      if (b.status == QLatin1String("confirmed")) arrivals_.append(b);
                  }
                  emit floorChanged();
                  finish(done);
                });
         });
  });
}

void ScopeFacts::load_open_tickets(Done done) {
  when(api::list_open_tickets(core()), this, [this, done = std::move(done)](Reply<QList<core_bridge::TicketView>> r) {
    if (auto error = failure_of(r)) {
      report(*error);
    } else {
      tickets_ = r.value();
      // Stays set from the first success on; until then a language switch has no tickets to read
      // again.
      tickets_read_ = true;
      emit floorChanged();
    }
    finish(done);
  });
}

// A failed pull is reported, but the floor and tickets are still read afterwards.
void ScopeFacts::sync_floor(Done done) {
  when(api::refresh_floor(core()), this, [this, done = std::move(done)](Reply<core_bridge::Unit> pulled) {
    if (auto error = failure_of(pulled)) report(*error);
    // Both reads end before `done`, in whichever order they answer.
    Join both(done);
    load_floor(both.part());
    load_open_tickets(both.part());
    both.seal();
  });
}

// Unlike the other pulls, the failure is not reported here but handed to `done`, which is called
// without a check and so must not be empty.
void ScopeFacts::pull_catalog(std::function<void(std::optional<VeltoError>)> done) {
  when(api::refresh_catalog(core()), this,
       [done = std::move(done)](Reply<core_bridge::Unit> pulled) { done(failure_of(pulled)); });
}

void ScopeFacts::set_pending_covers(const QString& table_id, int covers) {
  covers_.insert(table_id, covers);
  emit floorChanged();
}

void ScopeFacts::drop_pending_covers(const std::optional<QString>& table_id) {
  // Nothing to drop means no signal, so listeners are not woken for nothing.
  if (!table_id || !covers_.contains(*table_id)) return;
  covers_.remove(*table_id);
  emit floorChanged();
}

void ScopeFacts::swap_pending_covers(const QString& first, const QString& second) {
  // Both counts are read before either is removed. With 4 covers on the first table and none on
  // the second, the second ends with 4 and the first with none; the same table given twice keeps
  // its count.
  const std::optional<int> a = covers_.contains(first) ? std::optional<int>(covers_.value(first)) : std::nullopt;
  const std::optional<int> b = covers_.contains(second) ? std::optional<int>(covers_.value(second)) : std::nullopt;
  covers_.remove(first);
  covers_.remove(second);
  if (a) covers_.insert(second, *a);
  if (b) covers_.insert(first, *b);
  emit floorChanged();
}

}  // namespace velto::ui::frame
