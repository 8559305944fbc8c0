// json::RawJson: a record member holding a JSON value as its text, for values read later or only
// passed on (a pulled row's record, applied when its page is).
#pragma once

#include <string>

#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/writer.h"

namespace velto::json {

// A JSON value kept as text instead of being built: read from text, the value's own bytes (checked
// as read_value checks them, so it refuses what building it would refuse); read from a parsed value,
// that value printed. Written back as the text it holds. Null is the text "null".
struct RawJson {
  std::string text = "null";

  bool is_null() const { return text == "null"; }
  bool operator==(const RawJson&) const = default;
};

template <>
struct Codec<RawJson> {
  static bool read(TextReader& s, RawJson& out) {
    const char* at = s.mark();
    if (!s.check_value()) return false;
    const char* end = s.mark();
    while (end > at && detail::is_space(end[-1])) --end;
    out.text.assign(at, static_cast<std::size_t>(end - at));
    return true;
  }
  static bool read(ValueReader& s, RawJson& out) {
    out.text = to_string(s.current());
    return s.skip_value();
  }
  template <class W>
  static void write(W& w, const RawJson& v) {
    w.raw(v.text);
  }
};

}  // namespace velto::json
