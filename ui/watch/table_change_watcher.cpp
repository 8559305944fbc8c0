/*
 * Keeps one stream of changed view names open and bridges its absence with a timed poll. Control
 * circles between attach() and detached(): a stream's end leads to detached(), and the timer set
 * there leads back to attach(). A timer id of 0 means that timer is not pending, which start() and
 * detached() rely on.
 */
#include "watch/table_change_watcher.h"

#include <algorithm>

namespace velto::ui::watch {

TableChangeWatcher::TableChangeWatcher(frame::TimerSource& timers, core_bridge::CoreHandle core,
                                       std::function<void(const QStringList&)> on_change, QObject* parent)
    : QObject(parent), timers_(timers), core_(std::move(core)), on_change_(std::move(on_change)) {}

TableChangeWatcher::~TableChangeWatcher() { dispose(); }

void TableChangeWatcher::start() {
  if (disposed_ || stream_ != nullptr || reattach_timer_ != 0) return;
  attach();
}

void TableChangeWatcher::attach() {
  reattach_timer_ = 0;
  if (disposed_) return;
  // The poll stops before the stream is listened to: a stream that already ended reports so
  // inside listen(), and the poll its end starts must stay.
  timers_.cancel(poll_timer_);
  poll_timer_ = 0;
  auto* stream = core_bridge::watch_tables(core_, this);
  stream_ = stream;
  connect(stream, &core_bridge::ChangeStream::changed, this, [this](const QStringList& views) {
    last_delay_.reset();
    on_change_(views);
  });
  connect(stream, &core_bridge::CoreStream::ended, this, [this, stream] {
    // An end from a stream that is no longer the current one is ignored, so it cannot tear down
    // its successor.
    if (stream_ == stream) detached();
  });
  stream->listen();
}

void TableChangeWatcher::drop_stream() {
  if (stream_ == nullptr) return;
  // Forgetting and disconnecting come before cancel(), so an end signalled by cancelling cannot
  // re-enter detached(). Deletion is deferred because this can run inside the stream's own ended
  // signal.
  core_bridge::ChangeStream* stream = stream_;
  stream_ = nullptr;
  stream->disconnect(this);
  stream->cancel();
  stream->deleteLater();
}

void TableChangeWatcher::detached() {
  drop_stream();
  if (disposed_) return;
  on_change_({QStringLiteral("*")});
  if (poll_timer_ == 0) poll_timer_ = timers_.start(this, kPoll, [this] { poll(); });
  // After 16 s the doubled 32 s is clamped to 30 s; with no last delay, as after a batch, it is 1
  // s.
  const auto next = last_delay_ ? std::clamp(*last_delay_ * 2, kMinDelay, kMaxDelay) : kMinDelay;
  last_delay_ = next;
  timers_.cancel(reattach_timer_);
  reattach_timer_ = timers_.start(this, next, [this] { attach(); });
}

void TableChangeWatcher::poll() {
  // Re-armed before the action runs, so a dispose() from within the action still cancels the next
  // poll.
  poll_timer_ = timers_.start(this, kPoll, [this] { poll(); });
  on_change_({QStringLiteral("*")});
}

void TableChangeWatcher::dispose() {
  disposed_ = true;
  timers_.cancel(reattach_timer_);
  timers_.cancel(poll_timer_);
  reattach_timer_ = poll_timer_ = 0;
  drop_stream();
}

}  // namespace velto::ui::watch
