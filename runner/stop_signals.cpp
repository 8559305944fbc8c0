#include "stop_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace velto::runner {

namespace stop_signals {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe the handler writes to: [0] read by the GUI thread, [1] written by the handler. -1 while
// no StopSignals stands.
int pipe_fds[2] = {-1, -1};

void put_default_actions() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) (void)sigaction(signal, &action, nullptr);
}

// The stop signals taken so far. Two can come at once on two threads, each running the handler
// before either gave the signals back to their default action: the count tells the second.
std::atomic<int> signals_seen{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler's count must be lock-free");

// Async-signal-safe only: an atomic count, write(2), sigaction(2) and raise(3), errno kept as it
// was. The second signal is raised again under its default action: it ends the process as the
// handler returns (the signal is blocked until then).
void on_signal(int signal) {
  const int saved = errno;
  put_default_actions();
  if (signals_seen.fetch_add(1) > 0) {
    (void)raise(signal);
  } else {
    const unsigned char number = static_cast<unsigned char>(signal);
    if (pipe_fds[1] >= 0) (void)!write(pipe_fds[1], &number, 1);
  }
  errno = saved;
}

const char* name_of(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a stop signal";
  }
}

bool make_pipe() {
  if (pipe(pipe_fds) != 0) return false;
  for (int fd : pipe_fds) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return false;
  }
  return true;
}

void close_pipe() {
  for (int& fd : pipe_fds) {
    if (fd >= 0) (void)close(fd);
    fd = -1;
  }
}

}  // namespace stop_signals

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  using namespace stop_signals;
  if (pipe_fds[0] >= 0) {
    std::fprintf(stderr, "velto: the stop signals are already taken; these keep their default action\n");
    return;
  }
  if (!make_pipe()) {
    std::fprintf(stderr, "velto: no pipe for the stop signals (%s); they keep their default action\n",
                 std::strerror(errno));
    close_pipe();
    return;
  }
  notifier_ = new QSocketNotifier(pipe_fds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::take);
  struct sigaction action {};
  action.sa_handler = &on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  // A read or write of another thread that the signal cuts short goes on.
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) {
    if (sigaction(signal, &action, nullptr) != 0) {
      std::fprintf(stderr, "velto: the stop signals cannot be handled (%s); they keep their default action\n",
                   std::strerror(errno));
      put_default_actions();
      return;
    }
  }
  installed_ = true;
}

StopSignals::~StopSignals() {
  using namespace stop_signals;
  if (notifier_ == nullptr) return;
  put_default_actions();
  delete notifier_;
  notifier_ = nullptr;
  close_pipe();
}

void StopSignals::take() {
  unsigned char number = 0;
  bool read_one = false;
  while (read(stop_signals::pipe_fds[0], &number, 1) == 1) read_one = true;
  if (!read_one || taken_) return;
  taken_ = true;
  std::fprintf(stderr, "velto: %s: closing as the window closes (a second one ends at once)\n",
               stop_signals::name_of(number));
  std::fflush(stderr);
  Q_EMIT requested(number);
}

}  // namespace velto::runner
