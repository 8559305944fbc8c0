/*
 * Starts, adopts and stops the core's realtime session as sign-in and app lifecycle change.
 * Control enters through call, which may begin an asynchronous start; its completion either adopts
 * the session or stops it, judged by the epoch taken at the start. The gate turns pause and resume
 * into suspend and call. Stopping moves the epoch on, and disposal detaches the gate before it
 * takes the links down.
 */
#include "watch/realtime_armer.h"

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "watch/view_ticks.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;

BackgroundRealtimeGate::BackgroundRealtimeGate(std::function<void()> suspend, std::function<void()> resume,
                                               QObject* parent)
    : QObject(parent),
      suspend_(std::move(suspend)),
      resume_(std::move(resume)),
      lifecycle_([this](AppLifecycle state) { did_change_app_lifecycle_state(state); }) {}

// Acts on changes between the two states only; a repeated pause, or any other lifecycle state,
// does nothing. The flag is set before the callback, so the callback already sees the new state.
void BackgroundRealtimeGate::did_change_app_lifecycle_state(AppLifecycle state) {
  if (state == AppLifecycle::paused && !backgrounded_) {
    backgrounded_ = true;
    suspend_();
  } else if (state == AppLifecycle::resumed && backgrounded_) {
    backgrounded_ = false;
    resume_();
  }
}

void BackgroundRealtimeGate::detach() { lifecycle_.detach(); }

bool ResumeReread::resumed() {
  const std::int64_t now = clock_.now_ms();
  // The first call passes because no time is stored. After a re-read at 100000 ms, 114999 is
  // refused and 115000 passes. A refusal leaves the stored time alone, so frequent resumes cannot
  // put off the next re-read.
  if (last_ms_ && now - *last_ms_ < kMinInterval.count()) return false;
  last_ms_ = now;
  reread_();
  return true;
}

RealtimeArmer::RealtimeArmer(frame::SharedState& shared, frame::TimerSource& timers, core_bridge::CoreHandle core,
                             frame::DnsSd& dns_sd, QObject* parent)
    : QObject(parent),
      shared_(shared),
      core_(core),
      tables_(timers, core, [this](const QStringList& names) { apply_table_changes(*shared_.ticks(), names); }),
      bonjour_(timers, core, dns_sd),
      lan_(timers, core, [this] { bonjour_.ensure(); }),
      reread_(timers, [this] { apply_table_changes(*shared_.ticks(), resume_reread_views()); }),
      gate_([this] { suspend(); },
            [this] {
              // The links are re-armed on each resume; only the re-read after it is limited in
              // rate.
              call();
              reread_.resumed();
            }) {}

RealtimeArmer::~RealtimeArmer() { dispose(); }

// A failed session query counts as signed out, so call then takes the links down.
bool RealtimeArmer::signed_in() const {
  auto session = api::current_session(core_);
  return session.ok() && session.value().has_value();
}

void RealtimeArmer::call() {
  if (disposed_) return;
  tables_.start();
  if (!signed_in()) {
    stop_realtime();
    lan_.stop();
    bonjour_.stop();
    return;
  }
  lan_.kick();
  // While a start is in flight session_ is still null, so starting_ is what prevents a second
  // start.
  if (session_ == nullptr && !starting_) start_realtime();
}

void RealtimeArmer::start_realtime() {
  starting_ = true;
  // Lets the completion notice a stop in between: started at epoch 3, a pause makes it 4, and the
  // session is stopped instead of adopted.
  const std::uint64_t epoch = epoch_;
  QPointer<RealtimeArmer> self(this);
  frame::when(core_bridge::RealtimeSession::start(core_),
              [self, epoch](core_bridge::Reply<std::shared_ptr<core_bridge::RealtimeSession>> reply) {
        if (!reply.ok()) {
          if (self) self->starting_ = false;
          return;
        }
        std::shared_ptr<core_bridge::RealtimeSession> session = reply.value();
        if (!self || self->disposed_ || self->epoch_ != epoch) {
          // Stopped (or gone) while it was starting: nobody would read it. No other start ran
          // meanwhile, so this stop cannot take a newer subscription away.
          session->messages()->cancel();
          session->alerts()->cancel();
          session->stop();
          if (self && !self->disposed_) {
            // Cleared before call, which would otherwise see a start in flight and begin none.
            // This replaces a start that a resume skipped because the old one was still running;
            // while backgrounded, the resume itself will call.
            self->starting_ = false;
            if (!self->gate_.backgrounded()) self->call();
          }
          return;
        }
        self->starting_ = false;
        self->adopt(std::move(session));
      });
}

void RealtimeArmer::adopt(std::shared_ptr<core_bridge::RealtimeSession> session) {
  session_ = std::move(session);
  auto* messages = session_->messages();
  auto* alerts = session_->alerts();
  connect(messages, &core_bridge::RealtimeMessageStream::connectionChanged, this,
          [this](bool connected) { shared_.realtime_connected()->set(connected); });
  connect(alerts, &core_bridge::AlertStream::ping, this,
          [this] { shared_.alert()->emit_alert(core_bridge::AlertPing{}); });
  connect(alerts, &core_bridge::AlertStream::haptic, this,
          [this] { shared_.alert()->emit_alert(core_bridge::AlertHaptic{}); });
  connect(alerts, &core_bridge::AlertStream::notify, this,
          [this](const QString& title, const QString& body, const QString& tag) {
            shared_.alert()->emit_alert(core_bridge::AlertNotify{title, body, tag});
          });
  // The session ends (its message stream ended): forget it, so the next call starts one.
  connect(messages, &core_bridge::CoreStream::ended, this, [this, raw = session_.get()] {
    if (session_.get() != raw) return;
    session_->alerts()->cancel();
    retire(std::move(session_));
  });
  // Listening begins after the handlers are connected, so no signal it causes is missed.
  messages->listen();
  alerts->listen();
}

// A start in flight stays in flight (no second start begins beside it); its completion sees the
// new epoch and stops what it started.
void RealtimeArmer::stop_realtime() {
  // Moved on even without a session, because a start may be in flight that has none to show yet.
  ++epoch_;
  if (session_ == nullptr) return;
  auto session = std::move(session_);
  // Disconnected before the cancel, so an end signal caused by it cannot run the handler that
  // retires the session a second time.
  session->messages()->disconnect(this);
  session->alerts()->disconnect(this);
  session->messages()->cancel();
  session->alerts()->cancel();
  session->stop();
  retire(std::move(session));
}

// Let go of a session once the event loop is back: the stream whose signal is running may be one
// of its children.
void RealtimeArmer::retire(std::shared_ptr<core_bridge::RealtimeSession> session) {
  // The lambda does nothing when run; the session is released when the queued call is destroyed.
  QMetaObject::invokeMethod(
      this, [session = std::move(session)] {}, Qt::QueuedConnection);
}

void RealtimeArmer::suspend() { stop_realtime(); }

void RealtimeArmer::dispose() {
  if (disposed_) return;
  // Set first, so that call does nothing from here on and the destructor may follow an explicit
  // dispose.
  disposed_ = true;
  gate_.detach();
  // Goes before the DNS-SD stop, because the retrier's callback can ensure the announcer again.
  lan_.dispose();
  bonjour_.stop();
  tables_.dispose();
  stop_realtime();
}

}  // namespace velto::ui::watch
