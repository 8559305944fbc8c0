// The benchmark's side of the timed core (timed_core.h): the part's terminal set to load it, its
// figures read from the library the terminal loaded, and an API function's name by its number.
#pragma once

#include <dlfcn.h>

#include <QtGlobal>

#include <string_view>

#include "core_bridge/gen/api_functions.h"
#include "timed_core.h"
#include "ui_test_support.h"

namespace velto::bench {

// Before a part's QGuiApplication: offscreen, the software scene graph, the bundled fonts only, and
// `library` (the timed core) as the terminal's core.
inline void use_timed_terminal(const char* library) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  qputenv("VELTO_CORE_LIBRARY", library);
  velto::ui::use_bundled_fonts_only();
}

// The timed core's figures so far, from `library` as the terminal loaded it; false when it is not
// loaded.
inline bool timed_core_calls(const char* library, DayBenchCoreCalls& out) {
  void* dl = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  auto read = dl != nullptr ? reinterpret_cast<DayBenchCoreCallsFn>(dlsym(dl, "day_bench_core_calls")) : nullptr;
  if (read == nullptr) return false;
  read(&out);
  return true;
}

inline std::string_view api_function_name(int number) {
  for (const auto& f : velto::ui::core_bridge::kApiFunctions) {
    if (f.number == number) return f.name;
  }
  return "?";
}

}  // namespace velto::bench
