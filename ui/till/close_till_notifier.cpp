/*
 * Backs the close-till page: loads what the core knows of the open till, keeps the teller's counts
 * and checks in memory, and sends the close. A drawer tick or reload() starts a numbered load
 * whose steps are chained callbacks, while a sync tick re-reads just the queued flag. The setters
 * write counted_ and checks_, from which missing(), reconciliation() and the QML getters derive
 * their results on demand. close() runs missing() before it sends anything, and busy_ holds off a
 * second close until the first is answered.
 */
#include "till/close_till_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "frame/order_desk.h"
#include "frame/timer_source.h"
#include "frame/calls.h"
#include "till/till_notifier.h"
#include "till/till_shell.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::CloseTillPreviewView;
using core_bridge::OrderSummaryView;
using core_bridge::Reply;
using core_bridge::TillReportView;
using core_bridge::UiText;

namespace {

// These words are both the keys compared here and the status text put into the reconciliation.
// MethodCheck::missing_note() in the header spells out "disagreed" itself, so a changed word has
// to change there too.
const QString kChecked = QStringLiteral("checked");
const QString kCounted = QStringLiteral("counted");
const QString kDisagreed = QStringLiteral("disagreed");

// Turns a QML amount into minor units. Undefined, null and text that is no whole number all give
// nullopt, which the callers store as "no amount": setCounted("abc") therefore clears an earlier
// count.
std::optional<qint64> minor_of(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const qint64 minor = value.toLongLong(&ok);
  return ok ? std::optional<qint64>(minor) : std::nullopt;
}

}  // namespace

CloseTillNotifier::CloseTillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  shell_ = shell;
  set_shared(shared);
  // set_shared(nullptr) returns early because shared_ is already null, so without a shared state
  // the first load has to be started here.
  if (!shared) start_soon();
}

void CloseTillNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // The old state's ticks must be cut before the new ones are connected, or the former scope would
  // go on reloading this page. Disconnecting a connection that was not made yet does nothing.
  disconnect(tick_);
  disconnect(sync_tick_);
  shared_ = shared;
  if (shared_) {
    // A drawer tick reruns the whole load. A sync tick can only change whether commands still
    // wait, so it takes the cheaper read.
    tick_ = connect(shared_->ticks()->drawer(), &frame::TickNotifier::changed, this, &CloseTillNotifier::reload);
    sync_tick_ = connect(shared_->ticks()->sync(), &frame::TickNotifier::changed, this, &CloseTillNotifier::read_queued);
    start_soon();
  }
  emit sharedChanged();
}

void CloseTillNotifier::set_shell(QObject* shell) {
  if (shell_ == shell) return;
  shell_ = shell;
  emit sharedChanged();
}

// Defers the first load to a later turn, so that properties QML sets one after another are in
// place by then. scheduled_ stays true, so this happens at most once per object; the loads_ test
// drops it when a tick or an explicit reload() came first.
void CloseTillNotifier::start_soon() {
  if (scheduled_) return;
  scheduled_ = true;
  frame::defer(this, [this] {
    if (loads_ == 0) reload();
  });
}

void CloseTillNotifier::reload() {
  // Without a core nothing is counted as a load, so loads_ stays 0 and the deferred first load can
  // still run.
  if (!core().valid()) return;
  const int generation = ++loads_;
  // Captured by value in the callbacks below, since they run after reload() has returned. With
  // loads_ at 3, an answer that belongs to load 2 compares 2 with 3 and is dropped.
  const auto current = [this, generation] { return generation == loads_; };
  const Reply<bool> visible = api::till_figures_visible(core());
  // A failed permission read counts as "may not see": the figures stay hidden unless the core
  // clearly says yes.
  blind_ = !(visible.ok() && visible.value());
  emit changed();

  const auto preview_then_orders = [this, current] {
    frame::when(api::close_till_preview(core()), this, [this, current](Reply<CloseTillPreviewView> r) {
      if (!current()) return;
      if (r.ok()) {
        preview_ = r.value();
        emit changed();
      }
      // current() has just held, so blind_ is still the value this same load set.
      if (blind_) return;
      frame::when(api::list_till_orders(core()), this, [this, current](Reply<QList<OrderSummaryView>> orders) {
        if (!current() || !orders.ok()) return;
        frame::when(api::till_stats_checked(core(), orders.value()), this,
                    [this, current](Reply<core_bridge::TillStatsView> s) {
          if (!current() || !s.ok()) return;
          order_count_ = s.value().orders;
          emit changed();
        });
      });
    });
  };
  // A blind load skips the report and goes straight to the preview, which it needs for the list of
  // methods.
  if (blind_) return preview_then_orders();
  frame::when(api::till_drawer_report(core()), this,
       [this, current, preview_then_orders](Reply<core_bridge::TillDrawerReport> r) {
    if (!current()) return;
    if (r.ok()) {
      report_ = r.value().report;
      cash_sales_ = r.value().cash_sales_minor;
      load_error_.reset();
    } else {
      load_error_ = failure_text(r);
    }
    emit changed();
    // Needs the report just stored, as it looks at report_->synced. It runs beside the rest of the
    // chain, which does not wait for it.
    read_queued();
    // Runs after a failed report as well, so the method checks can load without the figures.
    preview_then_orders();
  });
}

// Skipped for a synced report, which may leave an old queued_ behind; figures_missing() tests
// synced first, so that value is not shown. A failed read counts as nothing queued.
void CloseTillNotifier::read_queued() {
  if (!core().valid() || !report_ || report_->synced) return;
  frame::when(api::till_commands_queued(core(), QString()), this, [this](Reply<bool> r) {
    const bool queued = r.ok() && r.value();
    if (queued == queued_) return;
    queued_ = queued;
    emit changed();
  });
}

QString CloseTillNotifier::currency() const {
  const auto session = api::current_session(core());
  return session.ok() && session.value() ? session.value()->currency_code : QString();
}

QString CloseTillNotifier::figures_missing() const {
  if (!report_ || report_->synced) return {};
  const auto session = api::current_session(core());
  const bool offline = session.ok() && session.value() && !session.value()->online;
  // Being offline wins over queued commands, so the two reasons are not shown together.
  if (offline) return QStringLiteral("offline");
  return queued_ ? QStringLiteral("unconfirmed") : QString();
}

QVariantMap CloseTillNotifier::own_till() const {
  // shell_ is a plain QObject that may be gone or of another type; the cast then gives null and
  // the map stays empty.
  auto* shell = dynamic_cast<TillShell*>(shell_.data());
  const auto own = shell ? shell->own_till() : std::nullopt;
  if (!own) return {};
  QString since;
  if (!own->opened_at.isEmpty()) {
    const Reply<QString> stamp = api::format_stamp(core(), own->opened_at);
    // If the core cannot format the time, the raw value is shown rather than nothing.
    since = stamp.ok() ? stamp.value() : own->opened_at;
  }
  return {{QStringLiteral("device"), own->device_code.value_or(QString())},
          {QStringLiteral("teller"), own->teller_name},
          {QStringLiteral("since"), since}};
}

// Falls back to the bare minor units when formatting fails, so 4999 shows as "4999".
QString CloseTillNotifier::money(qint64 minor) const {
  const auto text = api::format_money(core(), minor, currency(), false);
  return text.ok() ? text.value() : QString::number(minor);
}

// Unlike methods(), this list keeps the cash line, because it shows a manager's unlocked figures
// and is not a list of things to check.
QVariant CloseTillNotifier::figures_value() const {
  if (!figures_) return {};
  QVariantList lines;
  for (const auto& m : figures_->methods) {
    lines.append(QVariantMap{{QStringLiteral("id"), m.payment_method_id},
                             {QStringLiteral("label"), m.label},
                             {QStringLiteral("cash"), m.is_cash},
                             {QStringLiteral("amount"), m.expected_minor}});
  }
  return lines;
}

QVariant CloseTillNotifier::last_till_value() const {
  if (!preview_ || !preview_->last_till_warning) return {};
  const auto& w = *preview_->last_till_warning;
  return QVariantMap{{QStringLiteral("bills"), w.open_bills_count},
                     {QStringLiteral("amount"), w.open_bills_amount_minor},
                     {QStringLiteral("tables"), w.seated_tables_count}};
}

QList<core_bridge::CloseTillMethodView> CloseTillNotifier::methods_to_check() const {
  QList<core_bridge::CloseTillMethodView> out;
  if (!preview_) return out;
  for (const auto& m : preview_->methods)
    if (!m.is_cash) out.append(m);
  return out;
}

QVariantList CloseTillNotifier::methods() const {
  QVariantList out;
  for (const auto& m : methods_to_check()) {
    out.append(QVariantMap{{QStringLiteral("id"), m.payment_method_id},
                           {QStringLiteral("label"), m.label},
                           {QStringLiteral("system"), m.expected_minor},
                           {QStringLiteral("orders"), m.count}});
  }
  return out;
}

QVariantMap CloseTillNotifier::checks() const {
  QVariantMap out;
  // Untouched methods get an entry as well, with status "", so QML can look up any listed id.
  for (const auto& m : methods_to_check()) out.insert(m.payment_method_id, checkFor(m.payment_method_id));
  return out;
}

QVariant CloseTillNotifier::verdict() const {
  if (!report_ || !counted_) return {};
  const auto check = api::close_count_check(core(), report_->expected_cash_minor, counted_);
  if (!check.ok() || !check.value().counted) return {};
  return QVariantMap{{QStringLiteral("difference"), check.value().difference_minor},
                     {QStringLiteral("needsReason"), check.value().differs}};
}

QVariant CloseTillNotifier::cash_sales() const {
  if (!report_ || !cash_sales_) return {};
  return QVariant(*cash_sales_);
}

std::optional<UiText> CloseTillNotifier::missing(const QString& note) const {
  if (!counted_) return UiText::of_key(QStringLiteral("till.count_required"));
  // With 5000 expected, a count of 4999 or 5001 needs a reason and 5000 does not. A blind count
  // skips this, as the teller cannot know that the figures differ.
  if (!blind_ && report_ && *counted_ != report_->expected_cash_minor && note.trimmed().isEmpty())
    return UiText::of_key(QStringLiteral("till.closing_reason_required"));
  for (const auto& m : methods_to_check()) {
    const MethodCheck check = check_for(m.payment_method_id);
    // The same condition as the "marked" flag in checkFor(); change both together, or a close is
    // refused with no method marked. An untouched method has no status and passes.
    if (check.status == kDisagreed && (!check.amount_minor || check.note.trimmed().isEmpty()))
      return UiText::of_key(QStringLiteral("till.reconcile_note_required"));
  }
  return std::nullopt;
}

QList<core_bridge::ReconciliationInput> CloseTillNotifier::reconciliation() const {
  QList<core_bridge::ReconciliationInput> out;
  for (const auto& m : methods_to_check()) {
    const MethodCheck check = check_for(m.payment_method_id);
    // Of card counted, voucher disagreed and bank untouched, two lines are sent: card, then
    // voucher.
    if (!check.status) continue;
    core_bridge::ReconciliationInput line;
    line.payment_method_id = m.payment_method_id;
    line.status = *check.status;
    // A "counted" line may go out without an amount, since missing() asks for one only when the
    // method is disagreed.
    if (*check.status == kDisagreed || *check.status == kCounted) line.amount_minor = check.amount_minor;
    if (*check.status == kDisagreed) line.note = check.note.trimmed();
    out.append(line);
  }
  return out;
}

void CloseTillNotifier::set_check(const QString& id, const MethodCheck& check) {
  // value() gives a blank check for an unknown id, so contains() is needed to tell "stored as
  // blank" from "not stored yet".
  if (checks_.value(id) == check && checks_.contains(id)) return;
  QHash<QString, MethodCheck> next = checks_;
  next.insert(id, check);
  checks_ = std::move(next);
  emit changed();
}

void CloseTillNotifier::set_counted(std::optional<qint64> minor) {
  if (counted_ == minor) return;
  counted_ = minor;
  emit changed();
}

void CloseTillNotifier::count_method(const QString& id, std::optional<qint64> minor) {
  MethodCheck check = check_for(id);
  check.status = kCounted;
  check.amount_minor = minor;
  set_check(id, check);
}

// Entering an amount here also marks the method as disagreed. An earlier note is kept, as in the
// other status changes.
void CloseTillNotifier::set_declared(const QString& id, std::optional<qint64> minor) {
  MethodCheck check = check_for(id);
  check.status = kDisagreed;
  check.amount_minor = minor;
  set_check(id, check);
}

void CloseTillNotifier::markChecked(const QString& id) {
  MethodCheck check = check_for(id);
  check.status = kChecked;
  check.amount_minor.reset();
  set_check(id, check);
}

// Keeps the amount: a method counted at 900 becomes disagreed with 900 already filled in, and then
// lacks just its note.
void CloseTillNotifier::markDisagreed(const QString& id) {
  MethodCheck check = check_for(id);
  check.status = kDisagreed;
  set_check(id, check);
}

// Leaves the status alone, so a note on an untouched method does not put it into the
// reconciliation. Spaces are stored as typed and trimmed on sending.
void CloseTillNotifier::setMethodNote(const QString& id, const QString& note) {
  MethodCheck check = check_for(id);
  check.note = note;
  set_check(id, check);
}

// Does not touch blind_, so after a manager's unlock a differing count still needs no reason.
void CloseTillNotifier::show_figures(const CloseTillPreviewView& figures) {
  figures_ = figures;
  emit changed();
}

void CloseTillNotifier::setCounted(const QVariant& minor) { set_counted(minor_of(minor)); }
void CloseTillNotifier::countMethod(const QString& id, const QVariant& minor) { count_method(id, minor_of(minor)); }
void CloseTillNotifier::setDeclared(const QString& id, const QVariant& minor) { set_declared(id, minor_of(minor)); }

void CloseTillNotifier::showFigures(const QVariant& figures) {
  // A value of another type is ignored and leaves the earlier figures in place.
  if (figures.canConvert<CloseTillPreviewView>()) show_figures(figures.value<CloseTillPreviewView>());
}

QString CloseTillNotifier::heldLabel(const QString& id, const QString& label) const {
  const frame::OrderDesk* desk = shared_ ? shared_->order_desk() : nullptr;
  if (!desk) return label;
  return desk->held_label(id).value_or(label);
}

QVariantMap CloseTillNotifier::checkFor(const QString& id) const {
  const MethodCheck check = check_for(id);
  const bool marked = attempted_ && (check.missing_note() || (check.status == kDisagreed && !check.amount_minor));
  return {{QStringLiteral("status"), check.status.value_or(QString())},
          {QStringLiteral("amount"), check.amount_minor ? QVariant(*check.amount_minor) : QVariant()},
          {QStringLiteral("note"), check.note},
          {QStringLiteral("marked"), marked}};
}

void CloseTillNotifier::close(const QString& note, std::function<void(bool)> done) {
  const auto answer = [&done](bool closed) {
    if (done) done(closed);
  };
  if (busy_) return answer(false);
  if (auto why = missing(note)) {
    error_ = why;
    attempted_ = true;
    emit changed();
    return answer(false);
  }
  // Dereferencing is sound here because missing() has already refused an empty count.
  const qint64 counted = *counted_;
  // The id is taken before sending, as the shell's own till may have changed by the time the
  // answer comes.
  std::optional<QString> till_id;
  if (auto* shell = dynamic_cast<TillShell*>(shell_.data())) {
    if (const auto own = shell->own_till()) till_id = own->id;
  }
  // Set before the call goes out, so that a close() triggered from changed() is turned away.
  busy_ = true;
  error_.reset();
  attempted_ = true;
  emit changed();
  const QString trimmed = note.trimmed();
  const std::optional<QString> sent = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  // The callback may outlive both objects, so it holds guarded pointers instead of this.
  QPointer<CloseTillNotifier> self(this);
  QPointer<frame::SharedState> shared = shared_;
  // The till is closed in the core whether or not the page is still there: the tick is bumped.
  frame::when(api::close_till(core(), counted, sent, reconciliation(), true),
              [self, shared, till_id, done = std::move(done)](Reply<core_bridge::CloseTillOutcomeView> r) {
              // Must stay ahead of the self check, or leaving the page mid-close would lose the
              // tick.
              if (r.ok() && shared) shared->ticks()->carts_cleared()->bump();
              if (!self) return;
              // State is settled and announced before done runs, so the caller finds busy_ false
              // and the result in place. If the model is gone, done is not called.
              self->busy_ = false;
              if (r.ok()) {
                self->closed_till_id_ = till_id;
              } else {
                self->error_ = failure_text(r);
              }
              emit self->changed();
              if (done) done(r.ok());
            });
}

// A refused close answers within this call, so closeFinished(false) can arrive before closeTill()
// returns.
void CloseTillNotifier::closeTill(const QString& note) {
  close(note, [self = QPointer<CloseTillNotifier>(this)](bool closed) {
    if (self) emit self->closeFinished(closed);
  });
}

QVariant CloseTillNotifier::heldOrders() const {
  const auto preflight = api::close_preflight(core());
  // The count decides, not the list of held orders; a failed read and a count of 0 both give
  // undefined.
  if (!preflight.ok() || preflight.value().count == 0) return {};
  return QVariant::fromValue(preflight.value());
}

void CloseTillNotifier::refreshShell() {
  if (auto* shell = dynamic_cast<TillShell*>(shell_.data())) shell->refresh();
}

}  // namespace velto::ui::till
