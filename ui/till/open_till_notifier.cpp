/*
 * Drives a till opening from its first reads to the float sent, keeping the state in members and
 * announcing it through changed(). Once a valid core is there, start runs prime, which waits for
 * the shell's reconcile before it reads the suggestion, the till elsewhere and the bills notice.
 * Those reads remember generation_, which restart moves on, so late answers fall away. The reads
 * and the force close are tied to this object, while submit and signOut hold guarded pointers so
 * that the shell is still refreshed when the model is gone.
 */
#include "till/open_till_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "frame/timer_source.h"
#include "frame/calls.h"

namespace velto::ui::till {

namespace api = core_bridge::api;
using core_bridge::OpenBillsNoticeView;
using core_bridge::OpenTillOutcome;
using core_bridge::Reply;
using core_bridge::TillElsewhereView;
using core_bridge::UiText;

namespace {

// A failed read and a missing session both come back as nullopt, so callers treat them alike.
std::optional<core_bridge::SessionSnapshot> session_of(const core_bridge::CoreHandle& core) {
  const auto r = api::current_session(core);
  return r.ok() ? r.value() : std::nullopt;
}

}  // namespace

OpenTillNotifier::OpenTillNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* shell, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  // Set before set_shared, which schedules start; the first reconcile needs the shell.
  shell_ = shell;
  set_shared(shared);
  // With a null shared, set_shared returns early because nothing changed, so the start is
  // scheduled here instead.
  if (!shared) frame::defer(this, [this] { start(); });
}

void OpenTillNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  // Without this, the pulse of the state being replaced would go on driving reflect_status.
  disconnect(pulse_);
  shared_ = shared;
  if (shared_) {
    pulse_ = connect(shared_->connectivity_pulse(), &frame::TickNotifier::changed, this, [this] { reflect_status(); });
    // Once the page is built, with the shell handed too.
    frame::defer(this, [this] { start(); });
  }
  emit sharedChanged();
}

void OpenTillNotifier::set_shell(QObject* shell) {
  if (shell_ == shell) return;
  shell_ = shell;
  emit sharedChanged();
}

void OpenTillNotifier::start() {
  // Without a valid core started_ stays false, so a start scheduled by a later set_shared can
  // still succeed; after that, further starts do nothing.
  if (started_ || !core().valid()) return;
  started_ = true;
  const Reply<bool> can = api::can(core(), QStringLiteral("till.force_close"));
  // A permission read that fails counts as not allowed.
  can_force_close_ = can.ok() && can.value();
  emit changed();
  prime();
  refreshConnectivity();
}

void OpenTillNotifier::prime() {
  reconcile([this] {
    load_prefill();
    check_elsewhere();
    load_notice();
  });
}

void OpenTillNotifier::restart() {
  if (!started_) return start();
  // What the last opening left (its float as typed, its suggestion, its notices) is not this one's;
  // the answers still due to it are dropped.
  ++generation_;
  elsewhere_.reset();
  notice_.reset();
  // Back to 0, the value apply_suggested takes as untouched, so the new suggestion can fill it.
  opening_ = 0;
  suggested_ = 0;
  error_.reset();
  emit changed();
  prime();
}

template <class F>
void OpenTillNotifier::reconcile(F then) {
  TillShell* shell = till_shell();
  // With no shell the step runs at once, inside the caller's own call; otherwise it waits for the
  // reconcile, whatever that answers.
  if (!shell) return then();
  frame::when(shell->reconcile_till(), [self = QPointer<OpenTillNotifier>(this), then = std::move(then)] {
    if (self) then();
  });
}

void OpenTillNotifier::read_suggested(std::function<void()> then) {
  // The generation is captured when the read is sent. If restart has moved it by the time of the
  // answer, neither the value nor the follow-up step is used. A failed read counts as no
  // suggestion.
  frame::when(api::suggested_opening_cash_minor(core()), this,
              [this, generation = generation_, then = std::move(then)](Reply<qint64> r) {
    if (generation != generation_) return;
    apply_suggested(r.ok() ? r.value() : 0);
    if (then) then();
  });
}

void OpenTillNotifier::apply_suggested(qint64 suggested) {
  suggested_ = suggested;
  // With a suggestion of 5000, an opening of 0 becomes 5000 and needs no reason; a typed 4000
  // stays, and reason_required turns true.
  if (opening_ == 0 && suggested >= 1) opening_ = suggested;
  emit changed();
}

void OpenTillNotifier::load_prefill() {
  // The second read is sent only after the first has answered, so an older suggestion cannot
  // overwrite the newer one.
  read_suggested([this] {
    const auto session = session_of(core());
    if (!session || !session->online) return;
    // A last close the reconcile brings in from the server changes the suggestion.
    reconcile([this] { read_suggested({}); });
  });
}

void OpenTillNotifier::load_notice() {
  frame::when(api::open_bills_notice(core()), this,
              [this, generation = generation_](Reply<std::optional<OpenBillsNoticeView>> r) {
    if (!r.ok() || generation != generation_) return;
    // An empty answer clears the notice; a failed read has already returned and leaves it as it
    // was.
    notice_ = r.value();
    emit changed();
  });
}

void OpenTillNotifier::check_elsewhere(std::function<void()> then) {
  frame::when(api::check_till_elsewhere(core()), this,
              [this, generation = generation_, then = std::move(then)](Reply<std::optional<TillElsewhereView>> r) {
    if (generation != generation_) return;
    // An answer only ever sets the panel. Callers that want it gone reset elsewhere_ before they
    // check, as restart and forceCloseElsewhere do.
    if (r.ok() && r.value()) {
      elsewhere_ = r.value();
      emit changed();
    }
    if (then) then();
  });
}

void OpenTillNotifier::refreshConnectivity() {
  if (!session_of(core())) return;
  const bool before = online_;
  // The probe's own reply is ignored: the state is taken from sync_status once the probe is over.
  frame::when(api::refresh_connectivity(core()), this, [this, before](Reply<bool>) {
    const Reply<core_bridge::SyncStatusView> status = api::sync_status(core());
    if (status.ok() && status.value().online != online_) {
      online_ = status.value().online;
      emit changed();
    }
    // Only a change from offline to online reconciles. As online_ starts out true, a first read
    // that finds the server does not trigger another one.
    if (!before && online_) reconcile([] {});
  });
}

void OpenTillNotifier::reflect_status() {
  if (!session_of(core())) return;
  const bool before = online_;
  const Reply<core_bridge::SyncStatusView> status = api::sync_status(core());
  if (!status.ok()) return;
  if (status.value().online != online_) {
    online_ = status.value().online;
    emit changed();
  }
  // Back online: the till may have moved on the server meanwhile.
  if (!before && online_) reconcile([this] { check_elsewhere(); });
}

void OpenTillNotifier::set_amount(qint64 minor) {
  if (minor == opening_) return;
  opening_ = minor;
  emit changed();
}

void OpenTillNotifier::already_open() {
  if (shared_) shared_->ticks()->till_already_open()->bump();
}

void OpenTillNotifier::submit(const QString& reason) {
  if (busy_) return;
  const bool needs_reason = reason_required();
  // Trimming serves only this test; the reason goes out as typed. For example, 4500 against a
  // suggestion of 5000 stops here when the reason is just spaces.
  if (needs_reason && reason.trimmed().isEmpty()) {
    error_ = UiText::of_key(QStringLiteral("till.opening_reason_required"));
    emit changed();
    return;
  }
  TillShell* shell = till_shell();
  if (shell && shell->own_till()) {
    already_open();
    shell->refresh();
    return;
  }
  busy_ = true;
  error_.reset();
  emit changed();
  // Text left in the reason field is not sent when the float matches the suggestion.
  const std::optional<QString> sent = needs_reason ? std::optional<QString>(reason) : std::nullopt;
  // The shell and the tick are reached even when this model is gone by the answer: the till is open.
  QPointer<OpenTillNotifier> self(this);
  QPointer<QObject> shell_object = shell_;
  QPointer<frame::SharedState> shared = shared_;
  frame::when(api::open_till(core(), opening_, sent), [self, shell_object, shared](Reply<OpenTillOutcome> r) {
        // A till open elsewhere arrives as a successful reply, so it has to be told apart before
        // the code that treats the opening as done.
        if (r.ok() && r.value().elsewhere) {
          if (!self) return;
          self->busy_ = false;
          self->elsewhere_ = r.value().elsewhere;
          emit self->changed();
          return;
        }
        if (!r.ok()) {
          if (!self) return;
          self->busy_ = false;
          self->error_ = [&] {
            if (const core_bridge::VeltoError* e = r.error()) return UiText::of_error(*e);
            return UiText::of_key(QStringLiteral("err.generic"));
          }();
          emit self->changed();
          return;
        }
        if (self) {
          self->busy_ = false;
          self->elsewhere_.reset();
          emit self->changed();
        }
        if (r.value().already_open && shared) shared->ticks()->till_already_open()->bump();
        // The cast gives null when the shell is gone or is not a TillShell, and the refresh is
        // then skipped.
        if (auto* s = dynamic_cast<TillShell*>(shell_object.data())) s->refresh();
      });
}

void OpenTillNotifier::forceCloseElsewhere(const QString& reason) {
  // The call below dereferences elsewhere_, so it must hold a value; the flag keeps a second tap
  // from sending another close.
  if (!elsewhere_ || force_closing_) return;
  force_closing_ = true;
  error_.reset();
  emit changed();
  frame::when(api::force_close_till(core(), elsewhere_->till_id, reason), this, [this](Reply<core_bridge::Unit> r) {
    force_closing_ = false;
    if (r.ok()) {
      elsewhere_.reset();
      emit changed();
      // The panel comes back when the core still sees the till open there.
      check_elsewhere();
      return;
    }
    if (const core_bridge::VeltoError* e = r.error()) {
      error_ = UiText::of_error(*e);
    } else {
      error_ = UiText::of_key(QStringLiteral("err.generic"));
    }
    emit changed();
  });
}

void OpenTillNotifier::signOut() {
  const core_bridge::CoreHandle c = core();
  (void)api::unsubscribe_realtime(c);
  QPointer<QObject> shell = shell_;
  // The steps run in turn, each going on whether or not the last succeeded. The lambdas hold the
  // core handle and a guarded shell, not this model, so the chain finishes even if the page goes
  // away midway.
  frame::when(api::lan_stop(c), [c, shell](Reply<core_bridge::Unit>) {
    frame::when(api::logout(c, false), [shell](Reply<core_bridge::Unit>) {
      if (auto* s = dynamic_cast<TillShell*>(shell.data())) s->refresh();
    });
  });
}

QString OpenTillNotifier::currency() const {
  const auto session = session_of(core());
  return session ? session->currency_code : QString();
}

QString OpenTillNotifier::stamp(const QString& at) const {
  if (at.isEmpty()) return {};
  const Reply<QString> r = api::format_stamp(core(), at);
  return r.ok() ? r.value() : at;
}

}  // namespace velto::ui::till
