// The signals that stop a running terminal (a service manager's stop, a shutdown, `kill`, Ctrl+C
// at a console, a closed terminal session): SIGTERM, SIGINT and SIGHUP end the program as closing
// its window does, so the core ends its tasks (its requests to the service cut) and its store is
// checkpointed and closed before the process goes, and the exit status is 0 (a failing one when
// the store could not be closed in time, frame/start_up.cpp).
//
// Guarantees:
//   - The handler does only async-signal-safe work: it writes the signal's number to a pipe of its
//     own (the self-pipe) and gives all three signals back to their default action. Everything
//     else happens on the GUI thread, when the event loop reads the pipe (a QSocketNotifier).
//   - A second stop signal, once the first one was taken, ends the process at once with the
//     signal's default action (killed by it): a close that hangs can always be cut short.
//   - A signal that comes before the event loop runs (while the window, the engine and the first
//     screen are made) waits in the pipe and is acted on as soon as the loop starts.
//   - `requested` is emitted once, with the signal's number, on the GUI thread; a line naming the
//     signal goes to standard error first.
//
// One StopSignals at a time (the handler writes to the one pipe); make it after the application
// object, on the GUI thread, and keep it until the event loop ended. Its destructor puts the
// default actions back and closes the pipe. When the pipe or the handlers cannot be had, the
// reason goes to standard error and the signals keep their default action (the program still
// runs). Not on Windows, which stops a program by closing its window.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace velto::runner {

class StopSignals : public QObject {
  Q_OBJECT

 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether the handlers are in place.
  bool installed() const { return installed_; }

 Q_SIGNALS:
  void requested(int signal);

 private:
  void take();

  QSocketNotifier* notifier_ = nullptr;
  bool installed_ = false;
  bool taken_ = false;
};

}  // namespace velto::runner
