// Test support of the bridge client: waiting for a port reply on the event loop, the core's texts
// as "<key>", and a fake core library held open.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QTimer>

#include "core_bridge/testing/fake_core.h"

namespace velto::ui::core_bridge::testing {

// Handles the events that come within `ms`, asleep while none does, and returns once it handled
// some or the time is up. A wait made of processEvents with a time spins instead: that returns at
// once whenever nothing is queued, and keeps a core busy that the code under test needs.
inline void wait_for_events(int ms) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the events run until `done` holds, for at most `limit_ms`. The first time `done` holds is
// the answer: it is not asked again (a `done` that moves the animations forward could say
// otherwise a moment later).
inline bool wait_until(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < limit_ms) {
    if (done()) return true;
    wait_for_events(10);
  }
  return done();
}

// The result of `future` once the GUI thread has handled its reply; nullopt when it was dropped
// (cancelled) or did not come within 30 s.
template <class T>
std::optional<T> wait(QFuture<T> future) {
  QElapsedTimer timer;
  timer.start();
  while (!future.isFinished() && timer.elapsed() < 30000) wait_for_events(20);
  if (!future.isFinished() || future.isCanceled() || future.resultCount() == 0) return std::nullopt;
  return future.result();
}

inline QString key_text(const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); }

// One of the fake core libraries, held open by the test so its counters outlive the bridge's
// dlclose; reset when opened.
struct FakeCoreLibrary {
  explicit FakeCoreLibrary(const char* path) : dl(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    script = reinterpret_cast<FakeCoreScript>(dlsym(dl, "fake_core_script"));
    stats_of = reinterpret_cast<FakeCoreStatsOf>(dlsym(dl, "fake_core_stats"));
    script_for = reinterpret_cast<FakeCoreScriptFor>(dlsym(dl, "fake_core_script_for"));
    script_for_args = reinterpret_cast<FakeCoreScriptForArgs>(dlsym(dl, "fake_core_script_for_args"));
    calls_of_fn = reinterpret_cast<FakeCoreCallsOf>(dlsym(dl, "fake_core_calls_of"));
    call_log = reinterpret_cast<FakeCoreCallLog>(dlsym(dl, "fake_core_call_log"));
    reinterpret_cast<FakeCoreReset>(dlsym(dl, "fake_core_reset"))();
  }
  FakeCoreStats stats() const {
    FakeCoreStats s{};
    stats_of(&s);
    return s;
  }
  // The reply the fake gives to its next call.
  void reply(const QByteArray& b) const {
    script(reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::int32_t>(b.size()));
  }
  // The reply of every later call of `function`; an empty array removes it.
  void reply_to(std::int32_t function, const QByteArray& b) const {
    script_for(function, reinterpret_cast<const std::uint8_t*>(b.constData()),
               b.isEmpty() ? -1 : static_cast<std::int32_t>(b.size()));
  }
  void forget(std::int32_t function) const { script_for(function, nullptr, -1); }
  // The reply of every later call of `function` whose arguments after the handle encode as `args`.
  void reply_for_args(std::int32_t function, const QByteArray& args, const QByteArray& b) const {
    script_for_args(function, reinterpret_cast<const std::uint8_t*>(args.constData()),
                    static_cast<std::int32_t>(args.size()), reinterpret_cast<const std::uint8_t*>(b.constData()),
                    static_cast<std::int32_t>(b.size()));
  }
  std::int64_t calls_of(std::int32_t function) const { return calls_of_fn(function); }
  // The function numbers called since the fake was reset, in order.
  QList<std::int32_t> calls() const {
    QList<std::int32_t> out(call_log(nullptr, 0));
    call_log(out.data(), static_cast<std::int32_t>(out.size()));
    return out;
  }
  void* dl;
  FakeCoreScript script;
  FakeCoreScriptFor script_for;
  FakeCoreScriptForArgs script_for_args;
  FakeCoreCallsOf calls_of_fn;
  FakeCoreCallLog call_log;
  FakeCoreStatsOf stats_of;
};

}  // namespace velto::ui::core_bridge::testing
