#include "testing/process_threads.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace velto::testing {

bool has_thread_named(std::string_view name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string n;
    std::getline(comm, n);
    if (n == name) return true;
  }
  return false;
}

}  // namespace velto::testing
