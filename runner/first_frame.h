// The window's first shown frame, told once: the host marks it after the frame swapped (host.h,
// `HostOptions::first_frame_shown`); a service with work no start should wait for (a plugin to
// load, a bus to open) starts that work from here, so however slow the terminal, the work never
// lands between the exec and the frame the person sees.
//
// Guarantees:
//   - `shown` is emitted once, on the first `mark`; later marks do nothing.
//   - `after_shown` runs its work once, `delay` after the mark (after now when the mark came
//     before), and never once `context` is gone.
//   - GUI thread only.
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace velto::runner {

class FirstFrame final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool seen() const { return seen_; }
  void mark();

  // Runs `work` on the GUI thread `delay` after the first frame, for as long as `context` lives.
  void after_shown(std::chrono::milliseconds delay, QObject* context, std::function<void()> work) const;

 signals:
  void shown();

 private:
  bool seen_ = false;
};

}  // namespace velto::runner
