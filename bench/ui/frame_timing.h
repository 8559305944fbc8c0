// What the screens' benchmarks share: a frame timer that applies a scroll step (or any step) at
// each update request and times the frame to the end of its rendering, percentiles and the frame
// counters, an event-loop wait on a condition, items found by object name, and a render counter.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace velto::bench_ui {

inline constexpr double kBudgetMs = 16.7;  // one frame at 60 Hz

// Moves the scroller down by `step` pixels, back to the top past the end.
inline void scroll_step(QQuickItem* scroller, double step) {
  const double max_y = scroller->property("contentHeight").toDouble() - scroller->height();
  const double y = scroller->property("contentY").toDouble() + step;
  scroller->setProperty("contentY", y > max_y ? 0.0 : y);
}

// Applies a step at each update request and times the frame from that request to the end of its
// rendering. The step is `step` pixels of the scroller's (see scroll_step), or any function given.
class FrameTimer : public QObject {
 public:
  FrameTimer(QQuickWindow* window, QQuickItem* scroller, double step)
      : FrameTimer(window, [scroller, step] { scroll_step(scroller, step); }) {}
  FrameTimer(QQuickWindow* window, std::function<void()> step) : window_(window), step_(std::move(step)) {
    window_->installEventFilter(this);
    QObject::connect(window_, &QQuickWindow::afterRendering, window_, [this] {
      if (!in_frame_) return;
      frames_.push_back(double(clock_.nsecsElapsed()) / 1e6);
      in_frame_ = false;
    }, Qt::DirectConnection);
  }
  // One frame, waited for without end, or at most `max_wait_ms`; whether it was rendered.
  bool frame(qint64 max_wait_ms = -1) {
    const std::size_t before = frames_.size();
    window_->requestUpdate();
    QElapsedTimer waited;
    waited.start();
    while (frames_.size() == before && (max_wait_ms < 0 || waited.elapsed() < max_wait_ms)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return frames_.size() > before;
  }
  const std::vector<double>& frames() const { return frames_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) {
      clock_.start();
      in_frame_ = true;
      step_();
    }
    return false;
  }

 private:
  QQuickWindow* window_;
  std::function<void()> step_;
  QElapsedTimer clock_;
  bool in_frame_ = false;
  std::vector<double> frames_;
};

// The benchmark's loop: each iteration renders `warm_up` frames, then `counted` more, each waited
// for as FrameTimer::frame does. Returns the last `counted` frames timed (fewer if frames went
// unrendered).
inline std::vector<double> run_frames(benchmark::State& state, FrameTimer& timer, int warm_up, int counted,
                                      qint64 max_wait_ms = -1) {
  for (auto _ : state) {
    for (int i = 0; i < warm_up + counted; ++i) timer.frame(max_wait_ms);
  }
  const std::vector<double>& frames = timer.frames();
  return {frames.end() - std::min(frames.size(), std::size_t(counted)), frames.end()};
}

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// The frames' p50, p99 and max in milliseconds, and the p99 as a share of the frame budget.
inline void frame_counters(benchmark::State& state, const std::vector<double>& frames) {
  const double p99 = percentile(frames, 0.99);
  state.counters["p50_ms"] = percentile(frames, 0.5);
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  state.counters["p99_of_budget"] = p99 / kBudgetMs;
}

// Runs the event loop until `done` holds, at most `max_ms` (20 s); whether it came to hold.
inline bool settle(const std::function<bool()>& done, qint64 max_ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < max_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// The visible item named `name` under `item`.
inline QQuickItem* find_item(QQuickItem* item, const QString& name) {
  if (item == nullptr || !item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}
inline QQuickItem* find(QObject* root, const QString& name) {
  auto* window = qobject_cast<QQuickWindow*>(root);
  return window ? find_item(window->contentItem(), name) : nullptr;
}
// The first item under `item` (itself included) that `match` takes, hidden ones included.
inline QQuickItem* find_matching(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
  if (item == nullptr) return nullptr;
  if (match(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_matching(child, match)) return found;
  }
  return nullptr;
}
// The item named `name` under `item` or in the window `root`, shown or not.
inline QQuickItem* find_any_item(QQuickItem* item, const QString& name) {
  return find_matching(item, [&](QQuickItem* i) { return i->objectName() == name; });
}
inline QQuickItem* find_any(QObject* root, const QString& name) {
  auto* window = qobject_cast<QQuickWindow*>(root);
  return window ? find_any_item(window->contentItem(), name) : nullptr;
}
// The first flickable under `item` (a ListView or a Flickable).
inline QQuickItem* find_flickable(QQuickItem* item) {
  if (item == nullptr) return nullptr;
  if (item->inherits("QQuickFlickable") && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_flickable(child)) return found;
  }
  return nullptr;
}

// Counts the window's rendered frames; `next` waits for one more after asking for it, and
// `wait_past` for one more than `count()` was (for what is done between asking and waiting).
// `start_clock` starts a clock that stops as the next frame's rendering ends (`rendered_ns`), or the
// next one for which `counts` holds (the sheet is in it): the event-loop pass that rendered it goes
// on with what the frame left posted (the parts a sheet makes after its first frame), which is no
// part of the time to that frame.
class RenderCount {
 public:
  explicit RenderCount(QQuickWindow* window) : window_(window) {
    connection_ = QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [this] {
          ++rendered_;
          if (rendered_ns_ < 0 && clock_.isValid() && (!counts_ || counts_())) rendered_ns_ = clock_.nsecsElapsed();
        },
        Qt::DirectConnection);
  }
  ~RenderCount() { QObject::disconnect(connection_); }
  RenderCount(const RenderCount&) = delete;
  RenderCount& operator=(const RenderCount&) = delete;
  void start_clock(std::function<bool()> counts = {}) {
    counts_ = std::move(counts);
    rendered_ns_ = -1;
    clock_.start();
  }
  // From `start_clock` to the end of the first rendering after it; -1 while none has ended.
  qint64 rendered_ns() const { return rendered_ns_; }
  int count() const { return rendered_; }
  void wait_past(int before, qint64 max_ms = 20000) {
    settle([&] { return rendered_ > before; }, max_ms);
  }
  void next(qint64 max_ms = 20000) {
    const int before = rendered_;
    window_->requestUpdate();
    wait_past(before, max_ms);
  }

 private:
  QQuickWindow* window_;
  QMetaObject::Connection connection_;
  QElapsedTimer clock_;
  std::function<bool()> counts_;
  qint64 rendered_ns_ = -1;
  int rendered_ = 0;
};

}  // namespace velto::bench_ui
