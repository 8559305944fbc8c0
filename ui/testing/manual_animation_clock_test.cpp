#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <memory>

#include "ui_test_support.h"

namespace velto::ui {
namespace {

// Runs for ever and keeps the time it has seen.
class Probe final : public QAbstractAnimation {
 public:
  int duration() const override { return -1; }
  int seen = 0;

 protected:
  void updateCurrentTime(int ms) override { seen = ms; }
};

int seen_after_start(ManualAnimationClock& clock, int ms) {
  Probe probe;
  probe.start();
  clock.advance(ms);
  return probe.seen;
}

// An animation started under the clock sees exactly the time the clock moved: on the first clock
// of the process (whose driver starts late, the first frame is lost to it otherwise), on a clock
// that follows one a previous test moved and dropped (the wall time between the two counted
// otherwise), and on a clock that already ran animations.
TEST(ManualAnimationClock, AnAnimationSeesOnlyTheTimeTheClockMoved) {
  {
    ManualAnimationClock first;
    EXPECT_EQ(seen_after_start(first, 1000), 1000);
    EXPECT_EQ(seen_after_start(first, 40), 40);
  }
  for (int round = 0; round < 3; ++round) {
    ManualAnimationClock next;
    EXPECT_EQ(seen_after_start(next, 1000), 1000) << "round " << round;
    EXPECT_EQ(seen_after_start(next, 8), 8) << "round " << round;
  }
}

// Counts the frames it was given.
class FrameCounter final : public QWindow {
 public:
  int frames = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) ++frames;
    return QWindow::event(e);
  }
};

// A frame a window asks for comes at the clock's next step, however little wall time the step
// takes: what a frame makes (a list's rows, a spinner in one of them) starts at the same time on
// the clock on a fast machine as on a slow one. Asked for again from a frame, the next comes at
// the step after, one frame a step.
TEST(ManualAnimationClock, AFrameAskedForComesAtTheClocksNextStep) {
  ManualAnimationClock clock;
  FrameCounter window;
  window.resize(40, 40);
  window.create();
  clock.advance(16);
  const int before = window.frames;
  window.requestUpdate();
  clock.advance(16);
  EXPECT_EQ(window.frames, before + 1);
  for (int step = 1; step <= 3; ++step) {
    window.requestUpdate();
    clock.advance(16);
    EXPECT_EQ(window.frames, before + 1 + step) << "step " << step;
  }
}

}  // namespace
}  // namespace velto::ui
