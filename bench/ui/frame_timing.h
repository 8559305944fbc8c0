// What the screens' benchmarks share: a frame timer that applies a scroll step at each update
// request and times the frame to the end of its rendering, percentiles, an event-loop wait on a
// condition, and items found by object name.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace velto::bench_ui {

inline constexpr double kBudgetMs = 16.7;  // one frame at 60 Hz

// Applies `step` pixels to the scroller at each update request (back to the top past the end) and
// times the frame from that request to the end of its rendering.
class FrameTimer : public QObject {
 public:
  FrameTimer(QQuickWindow* window, QQuickItem* scroller, double step)
      : window_(window), scroller_(scroller), step_(step) {
    window_->installEventFilter(this);
    QObject::connect(window_, &QQuickWindow::afterRendering, window_, [this] {
      if (!in_frame_) return;
      frames_.push_back(double(clock_.nsecsElapsed()) / 1e6);
      in_frame_ = false;
    }, Qt::DirectConnection);
  }
  void frame() {
    const std::size_t before = frames_.size();
    window_->requestUpdate();
    while (frames_.size() == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const std::vector<double>& frames() const { return frames_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) {
      clock_.start();
      in_frame_ = true;
      const double max_y = scroller_->property("contentHeight").toDouble() - scroller_->height();
      const double y = scroller_->property("contentY").toDouble() + step_;
      scroller_->setProperty("contentY", y > max_y ? 0.0 : y);
    }
    return false;
  }

 private:
  QQuickWindow* window_;
  QQuickItem* scroller_;
  double step_;
  QElapsedTimer clock_;
  bool in_frame_ = false;
  std::vector<double> frames_;
};

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs the event loop until `done` holds, at most 20 s.
inline bool settle(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
// The first flickable under `item` (a ListView or a Flickable).
inline QQuickItem* find_flickable(QQuickItem* item) {
  if (item == nullptr) return nullptr;
  if (item->inherits("QQuickFlickable") && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_flickable(child)) return found;
  }
  return nullptr;
}

// Counts the window's rendered frames; `next` waits for one more after asking for it.
class RenderCount {
 public:
  explicit RenderCount(QQuickWindow* window) : window_(window) {
    QObject::connect(window, &QQuickWindow::afterRendering, window, [this] { ++rendered_; }, Qt::DirectConnection);
  }
  void next() {
    const int before = rendered_;
    window_->requestUpdate();
    settle([&] { return rendered_ > before; });
  }

 private:
  QQuickWindow* window_;
  int rendered_ = 0;
};

}  // namespace velto::bench_ui
