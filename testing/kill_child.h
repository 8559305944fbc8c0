// A child process killed at a chosen point of its store work, for tests that a write is whole or
// absent after a crash.
#pragma once

#include <functional>
#include <string_view>

struct sqlite3;

namespace velto::test {

// Forks. The child runs `open` (opening its own store on the test's file and returning the raw
// connection its writes go through), then `act`. With `inside`, the child stops at the commit of the
// first transaction that wrote a row of `table` (of any table when `table` is empty), that
// transaction still open; otherwise right after `act` returned. The parent then SIGKILLs it and
// returns once it is gone: true, or false when the child ended on its own (its open or act failed).
// The caller releases its own store before and reopens it after.
bool run_child_and_kill(const std::function<sqlite3*()>& open, std::string_view table, bool inside,
                        const std::function<bool()>& act);

}  // namespace velto::test
