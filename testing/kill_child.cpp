/*
 * Forks a child, lets it work up to a chosen point and kills it there, with two pipes keeping the
 * processes in step. The child sends one byte on the first when it stands, then blocks reading the
 * second, on which nothing is written. The parent kills only after that byte, so the kill cannot
 * come early.
 */
#include "testing/kill_child.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace velto::test {

namespace {

struct Pause {
  std::string table;
  bool written = false;
  int ready = -1;  // told once the child stands at its point
  int never = -1;  // read until killed
};

[[noreturn]] void stand_until_killed(const Pause& pause) {
  char c = 'r';
  if (::write(pause.ready, &c, 1) != 1) ::_exit(1);
  for (;;) (void)::read(pause.never, &c, 1);
}

}  // namespace

bool run_child_and_kill(const std::function<sqlite3*()>& open, std::string_view table, bool inside,
                        const std::function<bool()>& act) {
  int ready[2];
  int never[2];
  if (::pipe(ready) != 0) return false;
  if (::pipe(never) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    static Pause pause;
    pause = Pause{std::string(table), false, ready[1], never[0]};
    sqlite3* raw = open();
    if (raw == nullptr) ::_exit(3);
    if (inside) {
      sqlite3_update_hook(
          raw,
          [](void* p, int, const char*, const char* t, sqlite3_int64) {
            auto* at = static_cast<Pause*>(p);
            if (at->table.empty() || at->table == t) at->written = true;
          },
          &pause);
      // SQLite calls this before the commit takes effect, so a child that stops here leaves its
      // transaction open; returning 0 lets the other commits go on.
      sqlite3_commit_hook(
          raw,
          [](void* p) -> int {
            if (static_cast<Pause*>(p)->written) stand_until_killed(*static_cast<Pause*>(p));
            return 0;
          },
          &pause);
    }
    if (!act()) ::_exit(2);
    stand_until_killed(pause);
  }
  ::close(ready[1]);
  ::close(never[0]);
  bool stood = false;
  if (child > 0) {
    char c = 0;
    // The parent closed its own copy of ready[1] first; with that still open, a child that exits
    // would leave this read blocked.
    stood = ::read(ready[0], &c, 1) == 1;  // end of file: the child ended on its own
    if (stood) ::kill(child, SIGKILL);
    int status = 0;
    (void)::waitpid(child, &status, 0);
  }
  ::close(ready[0]);
  ::close(never[1]);
  return child > 0 && stood;
}

}  // namespace velto::test
