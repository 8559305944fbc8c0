// Bodies of the formatting and platform calls: each hands its arguments to the core.
#include <string>

#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/menu/org_logo.h"
#include "core/print/display_format.h"
#include "core/session/core_version.h"
#include "core/wiring/print_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto::bridge::api {

// Answers formatting and platform questions from what the Core holds, without changing anything
// here. Where text depends on language, the locale is read from the Core at the time of the call,
// so the same arguments can give other text after a language switch.
std::string base_url(Core& core) { return core.base_url(); }

std::string currency_label(Core& core, std::string currency_code) {
  return print::currency_symbol(currency_code, core.current_locale());
}

print::DatePickerChromeView date_picker_chrome(Core& core) { return velto::date_picker_chrome(core); }

std::string environment(Core& core) { return velto::environment(core); }

std::string format_elapsed(Core& core, std::int64_t seconds) {
  return print::format_duration_compact(seconds, core.current_locale());
}

std::string format_stamp(Core& core, std::string stamp) { return velto::format_stamp(core, stamp); }

// No logo known is an absent value, not an error.
std::optional<std::string> org_logo_url(Core& core) { return menu::org_logo_url(core.store()); }

// The Core is not consulted; the text is copied into a string the caller owns.
std::string version(Core&) { return std::string(session::core_version_text()); }

}  // namespace velto::bridge::api
