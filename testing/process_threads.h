// The threads this process runs, by the names they gave themselves (/proc/self/task/*/comm, at
// most 15 bytes of a name).
#pragma once

#include <string_view>

namespace velto::testing {

bool has_thread_named(std::string_view name);

}  // namespace velto::testing
