// json::RawJson: a record member holding a JSON value as its text, for values read later or only
// passed on (a pulled row's record, applied when its page is).
#pragma once

#include <string>
#include <string_view>

#include "base/json/canonical.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/writer.h"

namespace velto::json {

// A JSON value kept as text instead of being built: read from text, the value's own bytes (checked
// as read_value checks them, so it refuses what building it would refuse); read from a parsed value,
// that value printed. Written back as the text it holds. Null is the text "null".
//
// An object or array read from text is first judged for canonical form (json::is_canonical's
// scan, which also shows that it reads); `canonical` then says so, and a caller about to store the
// text in that form need not judge it again. Any other value, or one the scan does not show, is
// checked as before, with the same errors. For an object shown canonical the scan also keeps where
// each of its members stands, so a later read of some of them passes over the rest unlooked.
struct RawJson {
  std::string text = "null";
  bool canonical = false;  // `text` is known to be its own canonical text (false: not known)
  TopMembers members;      // with `canonical`, of an object: its members' spans in `text`

  bool is_null() const { return text == "null"; }
  bool operator==(const RawJson& o) const { return text == o.text; }
};

template <>
struct Codec<RawJson> {
  static bool read(TextReader& s, RawJson& out) {
    const char* at = s.mark();
    const auto judge = [&out](const char* from, const char* end, int max_open) -> const char* {
      if (*from == '{') return canonical_value_end(from, end, max_open, out.members);
      return *from == '[' ? canonical_value_end(from, end, max_open) : nullptr;
    };
    out.members.clear();
    std::string_view judged;
    if (s.take_judged(judge, judged)) {
      out.text.assign(judged);
      out.canonical = true;
      return true;
    }
    out.members.clear();
    out.canonical = false;
    if (!s.check_value()) return false;
    const char* end = s.mark();
    while (end > at && detail::is_space(end[-1])) --end;
    out.text.assign(at, static_cast<std::size_t>(end - at));
    return true;
  }
  static bool read(ValueReader& s, RawJson& out) {
    out.text = to_string(s.current());
    out.canonical = false;
    out.members.clear();
    return s.skip_value();
  }
  template <class W>
  static void write(W& w, const RawJson& v) {
    w.raw(v.text);
  }
};

}  // namespace velto::json
