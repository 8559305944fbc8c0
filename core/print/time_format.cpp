/*
 * Resolves the zone that times are shown in and renders wall times through a small pattern
 * language. Both zone readers pass what they read through one helper, which falls back to
 * Africa/Cairo and reports that at most once per process through a shared atomic flag. A stamp is
 * parsed to an instant, moved to wall time in the zone, then rendered. Rendering takes two passes:
 * Arabic words go into the pattern first, then the remaining directives are expanded.
 */
#include "core/print/time_format.h"

#include <array>
#include <atomic>

#include "base/time/datetime.h"
#include "core/obs/report.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/text/locale.h"

namespace velto::print {

namespace {

// Index 0 is January; both month tables must keep this order because they share one index formula.
constexpr std::array<std::string_view, 12> kMonthsEn = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kMonthsAr = {
    "\u064a\u0646\u0627\u064a\u0631",       "\u0641\u0628\u0631\u0627\u064a\u0631",
    "\u0645\u0627\u0631\u0633",             "\u0623\u0628\u0631\u064a\u0644",
    "\u0645\u0627\u064a\u0648",             "\u064a\u0648\u0646\u064a\u0648",
    "\u064a\u0648\u0644\u064a\u0648",       "\u0623\u063a\u0633\u0637\u0633",
    "\u0633\u0628\u062a\u0645\u0628\u0631", "\u0623\u0643\u062a\u0648\u0628\u0631",
    "\u0646\u0648\u0641\u0645\u0628\u0631", "\u062f\u064a\u0633\u0645\u0628\u0631"};
constexpr std::string_view kAm = "\u0635";
constexpr std::string_view kPm = "\u0645";

// Set by the first fallback and not cleared here, so later fallbacks stay silent.
std::atomic<bool> g_fallback_reported{false};

// Writes the last two digits, zero-padded: 7 gives "07" and 123 gives "23".
void two_digits(std::string& out, std::uint32_t v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// `from` must not be empty, since an empty match would be found again without end. The search
// resumes after the inserted text, so a replacement is not itself searched.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

std::string_view time_style_pattern(TimeStyle style) {
  switch (style) {
    case TimeStyle::time: return "%I:%M %p";
    case TimeStyle::date: return "%b %-d";
    case TimeStyle::date_time: return "%b %-d, %I:%M %p";
    case TimeStyle::receipt: return "%d/%m/%Y %I:%M %p";
  }
  return "%I:%M %p";
}

namespace {

TimeZone zone_of(const Result<std::optional<std::string>>& stored) {
  if (stored && *stored) {
    if (auto zone = TimeZone::locate(**stored)) return *zone;
  }
  // exchange returns the previous value, so of several threads falling back at once just one sees
  // false and reports.
  if (!g_fallback_reported.exchange(true)) {
    obs::report_background_error("timefmt.fallback_tz", obs::ReportLevel::warning,
                                 "no cached branch timezone; using Africa/Cairo");
  }
  return *TimeZone::locate("Africa/Cairo");
}

}  // namespace

TimeZone branch_tz(store::Store& store) { return zone_of(store.kv_get("branch_tz")); }

TimeZone branch_tz_on(sqlite::Connection& conn) { return zone_of(store::kv_value_on(conn, "branch_tz")); }

void save_branch_tz(store::Store& store, std::string_view name) {
  if (name.empty() || !TimeZone::locate(name)) return;
  auto stored = store.kv_get("branch_tz");
  // An equal name skips the write; a failed read does not return here, so the write is still
  // attempted.
  if (stored && *stored && **stored == name) return;
  (void)store.kv_set("branch_tz", name);
}

std::string format_local(const LocalDateTime& local, std::string_view pattern, std::string_view language) {
  std::string rewritten(pattern);
  if (text::is_arabic_locale(language)) {
    const bool before_noon = local.hour < 12;
    rewritten = replace_all(std::move(rewritten), "%p", before_noon ? kAm : kPm);
    // Maps months 1 to 12 onto 0 to 11: 1 gives 12 % 12 = 0, and 12 gives 23 % 12 = 11.
    rewritten = replace_all(std::move(rewritten), "%b", kMonthsAr[(local.month + 11) % 12]);
  }
  std::string out;
  for (std::size_t i = 0; i < rewritten.size(); ++i) {
    const char c = rewritten[i];
    // A lone '%' at the end has no directive letter and is copied as it is.
    if (c != '%' || i + 1 == rewritten.size()) {
      out += c;
      continue;
    }
    const char d = rewritten[i + 1];
    switch (d) {
      // Twelve-hour clock: 0 and 12 both print "12", and 13 prints "01".
      case 'I': two_digits(out, local.hour % 12 == 0 ? 12 : local.hour % 12); break;
      case 'H': two_digits(out, local.hour); break;
      case 'M': two_digits(out, local.minute); break;
      case 'S': two_digits(out, local.second); break;
      case 'p': out += local.hour < 12 ? "AM" : "PM"; break;
      case 'b': out += kMonthsEn[(local.month + 11) % 12]; break;
      case 'd': two_digits(out, local.day); break;
      case 'm': two_digits(out, local.month); break;
      case 'Y': {
        std::string y = std::to_string(local.year);
        // Pads to four digits, so 987 becomes "0987"; negative and longer years are left as they
        // are.
        if (local.year >= 0 && y.size() < 4) y.insert(0, 4 - y.size(), '0');
        out += y;
        break;
      }
      case '-':
        // "%-d" is three characters long: this extra step plus the one after the switch passes it.
        // In "%-m" just "%-" is written here, and the next round copies the "m".
        if (i + 2 < rewritten.size() && rewritten[i + 2] == 'd') {
          out += std::to_string(local.day);
          ++i;
          break;
        }
        out += "%-";
        break;
      default:
        // An unknown directive keeps its percent sign, so "%%" stays two characters.
        out += c;
        out += d;
        break;
    }
    ++i;
  }
  return out;
}

std::string format_time_in_tz(const TimeZone& zone, std::string_view stamp, std::string_view pattern,
                              std::string_view language) {
  auto at = DateTime::parse_rfc3339(stamp);
  if (!at) return std::string(stamp);
  return format_local(zone.local_of(*at), pattern, language);
}

std::string format_branch_time(store::Store& store, std::string_view stamp, TimeStyle style,
                               std::string_view language) {
  return format_time_in_tz(branch_tz(store), stamp, time_style_pattern(style), language);
}

std::optional<TimeZone> json_timezone_field(const json::Value& value) {
  const json::Value* member = value.find("timezone");
  if (member == nullptr) return std::nullopt;
  const std::string* name = member->as_string();
  if (name == nullptr) return std::nullopt;
  return TimeZone::locate(*name);
}

}  // namespace velto::print
