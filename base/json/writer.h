// json::Writer: appends compact JSON text to a std::string.
//
// The writer places commas and colons itself: call key() before each member value of an
// object, and the value calls in order. It does not check nesting; the caller writes a
// well-formed sequence. Records (record.h) write their keys in declaration order, or in byte
// order at every level when the writer is made with KeyOrder::byte: the text a json::Value of
// the same record would print, without building the value. Strings are written with `"`, `\` and control characters escaped
// (\b \f \n \r \t, else \u00XX) and everything else as the UTF-8 given. Doubles are written
// in the shortest form that reads back the same (".0" added when that form looks like an
// integer; exponent form below 1e-4 and from 1e16 on), and as null when not finite.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/time/datetime.h"

namespace velto::json {

// The order in which records write their keys.
enum class KeyOrder : std::uint8_t { declared, byte };

class Writer {
 public:
  explicit Writer(std::string& out, KeyOrder order = KeyOrder::declared) : out_(out), key_order_(order) {}

  void null() {
    separate();
    out_.append("null", 4);
  }
  void boolean(bool b) {
    separate();
    if (b) out_.append("true", 4);
    else out_.append("false", 5);
  }
  void i64(std::int64_t v);
  void u64(std::uint64_t v);
  void f64(double v);
  void string(std::string_view s);
  // Writes a string whose text `append(std::string&)` appends and which needs no escaping
  // (UUIDs, date-times): no intermediate copy.
  template <class F>
  void string_with(F&& append) {
    separate();
    out_.push_back('"');
    append(out_);
    out_.push_back('"');
  }
  void begin_object() {
    separate();
    out_.push_back('{');
    need_comma_ = false;
  }
  void end_object() {
    out_.push_back('}');
    need_comma_ = true;
  }
  void begin_array() {
    separate();
    out_.push_back('[');
    need_comma_ = false;
  }
  void end_array() {
    out_.push_back(']');
    need_comma_ = true;
  }
  void key(std::string_view k);
  // A key the caller knows needs no escaping (record field names, checked when compiled).
  void key_plain(std::string_view k) {
    if (need_comma_) out_.push_back(',');
    out_.push_back('"');
    out_.append(k);
    out_.append("\":", 2);
    need_comma_ = false;
  }
  // A key token `,"k":` made when compiled (record fields): written whole after another member,
  // without its comma first.
  [[gnu::always_inline]] void key_token(std::string_view token) {
    const std::size_t skip = need_comma_ ? 0 : 1;
    put(token.data() + skip, token.size() - skip);
    need_comma_ = false;
  }
  // Pre-encoded JSON text, written as given.
  void raw(std::string_view json) {
    separate();
    out_.append(json);
  }
  // A whole value, object keys in byte order.
  void value(const Value& v);

  // How date-times write a zero offset; record fields set it around their value.
  UtcStyle utc_style() const { return utc_; }
  void set_utc_style(UtcStyle utc) { utc_ = utc; }

  KeyOrder key_order() const { return key_order_; }

 private:
  void separate() {
    if (need_comma_) out_.push_back(',');
    need_comma_ = true;
  }
  // Appends n bytes in one block (short texts: no call beyond the copy).
  [[gnu::always_inline]] void put(const char* p, std::size_t n) {
    const std::size_t at = out_.size();
    out_.resize_and_overwrite(at + n, [&](char* buf, std::size_t) {
      std::memcpy(buf + at, p, n);
      return at + n;
    });
  }

  std::string& out_;
  bool need_comma_ = false;
  KeyOrder key_order_;
  UtcStyle utc_ = UtcStyle::z;
};

// The same calls as Writer, building a Value instead of text (objects keep byte order;
// a non-finite double becomes null, as in text).
class ValueWriter {
 public:
  void null() { put(Value()); }
  void boolean(bool b) { put(Value(b)); }
  void i64(std::int64_t v) { put(Value(v)); }
  void u64(std::uint64_t v) { put(Value(v)); }
  void f64(double v);
  void string(std::string_view s) { put(Value(std::string(s))); }
  template <class F>
  void string_with(F&& append) {
    std::string s;
    append(s);
    put(Value(std::move(s)));
  }
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);
  void key_plain(std::string_view k) { key(k); }
  void key_token(std::string_view token) { key(token.substr(2, token.size() - 4)); }
  // Pre-encoded JSON text; null when it does not parse.
  void raw(std::string_view json);
  void value(const Value& v) { put(v); }

  UtcStyle utc_style() const { return utc_; }
  void set_utc_style(UtcStyle utc) { utc_ = utc; }

  // Objects keep byte order whatever the writing order; writing in it makes each key an append.
  KeyOrder key_order() const { return KeyOrder::byte; }

  // The finished value.
  Value take() { return std::move(root_); }

 private:
  struct Frame {
    Value container;
    std::string key;
  };
  void put(Value v);

  std::vector<Frame> stack_;
  Value root_;
  UtcStyle utc_ = UtcStyle::z;
};

// Compact text of a value, keys in byte order.
std::string to_string(const Value& v);
// Two-space indented text: `[\n  {\n    "a": 1\n  }\n]`; empty containers as [] and {}.
std::string to_pretty_string(const Value& v);

// Appends the text the writer uses for a double (finite values only).
void append_double(std::string& out, double v);
// The same text written to `out`, which has room for kDoubleChars bytes; returns its length.
inline constexpr std::size_t kDoubleChars = 32;
std::size_t format_double(char* out, double v);
// Appends `s` as a quoted, escaped JSON string.
void append_quoted(std::string& out, std::string_view s);

}  // namespace velto::json
