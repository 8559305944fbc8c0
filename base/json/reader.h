// The two sources a JSON read pulls from: TextReader (strict JSON text) and ValueReader
// (a parsed Value). Both offer the same calls, so every codec is written once over a
// source type; record.h builds on them. parse(), parse_json_value_list() and
// check_json_value_list() are here too.
//
// Source protocol: peek() names the next value's kind (Token::error when the text is
// broken there); then exactly one read_*, begin_*, skip_value() or invalid_type() call
// takes that value. Arrays: begin_array, then next_element until `more` is false (or
// end_fixed_array after a known count). Objects: begin_object, then next_key until `more`
// is false, each key followed by one value. Every call returns false after recording the
// failure; the caller then stops and returns false too. Strings and keys returned as
// views stay valid until the next call on the source.
//
// Depth: a document has a budget of 128; each array or object entered takes one unit and
// gives it back when closed, so 127 levels read and the 128th fails. skip_value() is not under the
// budget: it is iterative and its memory is bounded by the input size. It refuses a number beyond
// a double's range as reading does, so a record read from text refuses what parse() refuses in
// the keys it skips.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/error.h"
#include "base/json/value.h"

namespace velto::json {

enum class Token : std::uint8_t { null, boolean, number, string, array, object, error };

struct Number {
  enum class Kind : std::uint8_t { i64, u64, f64 };
  Kind kind = Kind::u64;
  union {
    std::int64_t i;
    std::uint64_t u = 0;
    double d;
  };
};

inline constexpr int kDepthBudget = 128;

// Message parts shared by the sources and the codecs.
// "integer `5`" or "floating point `1.5`".
std::string describe_number(const Number& n);
// "invalid type: {unexpected}, expected {expected}".
std::string invalid_type_message(std::string_view unexpected, std::string_view expected);
// "unknown variant `w`, expected one of `a`, `b`, `c`" ("expected `a`", "expected `a` or `b`").
std::string unknown_variant_message(std::string_view word, std::span<const std::string_view> words);
// "struct {name} with {count} elements": what an array of the wrong length was expected to be.
// (A value of the wrong type is expected to be "struct {name}".)
std::string record_expectation(std::string_view name, std::size_t count);

namespace detail {
// Kind of value starting with each byte; Token::error for bytes no value starts with.
struct TokenTable {
  Token t[256];
  constexpr TokenTable() : t{} {
    for (auto& x : t) x = Token::error;
    t[static_cast<unsigned char>('n')] = Token::null;
    t[static_cast<unsigned char>('t')] = Token::boolean;
    t[static_cast<unsigned char>('f')] = Token::boolean;
    t[static_cast<unsigned char>('-')] = Token::number;
    for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = Token::number;
    t[static_cast<unsigned char>('"')] = Token::string;
    t[static_cast<unsigned char>('[')] = Token::array;
    t[static_cast<unsigned char>('{')] = Token::object;
  }
};
inline constexpr TokenTable kTokens{};

inline bool is_space(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && ((1ull << u) & ((1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r'))) != 0;
}
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Equality of short byte runs without a library call.
inline bool bytes_equal(const char* a, const char* b, std::size_t n) {
  while (n >= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
    a += 8;
    b += 8;
    n -= 8;
  }
  if (n >= 4) {
    std::uint32_t x0, y0, x1, y1;
    std::memcpy(&x0, a, 4);
    std::memcpy(&y0, b, 4);
    std::memcpy(&x1, a + n - 4, 4);
    std::memcpy(&y1, b + n - 4, 4);
    return x0 == y0 && x1 == y1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
}  // namespace detail

// Where each member of an object stands in its text (offsets from the object's opening brace):
// its key's contents, between the quotes, and its value.
struct MemberSpan {
  std::uint32_t key_at;
  std::uint32_t key_size;
  std::uint32_t value_at;
  std::uint32_t value_end;
  bool key_escaped;  // the key's text holds an escape (so is not its value's bytes)
};
using TopMembers = std::vector<MemberSpan>;

class TextReader {
 public:
  struct ArrayState {
    bool first = true;
  };
  struct ObjectState {
    bool first = true;
  };

  explicit TextReader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  Token peek() {
    skip_space();
    if (p_ == end_) return fail_eof_value();
    const Token t = detail::kTokens.t[static_cast<unsigned char>(*p_)];
    if (t == Token::error) return fail_expected_value();
    return t;
  }
  bool read_null();
  bool read_bool(bool& out);
  bool read_number(Number& out) {
    // Fast path: an integer of up to 18 digits (no overflow either sign) ending the token.
    const char* p = p_;
    const bool neg = *p == '-';
    p += neg;
    if (p < end_ && *p >= '1' && *p <= '9') {
      const char* limit = end_ - p > 18 ? p + 18 : end_;
      std::uint64_t v = static_cast<std::uint64_t>(*p++ - '0');
      while (p < limit && detail::is_digit(*p)) v = v * 10 + static_cast<std::uint64_t>(*p++ - '0');
      if (p == end_ || (!detail::is_digit(*p) && *p != '.' && (*p | 0x20) != 'e')) {
        p_ = p;
        if (neg) {
          out.kind = Number::Kind::i64;
          out.i = -static_cast<std::int64_t>(v);
        } else {
          out.kind = Number::Kind::u64;
          out.u = v;
        }
        return true;
      }
    }
    return read_number_slow(out);
  }
  bool read_string(std::string_view& out);

  bool begin_array(ArrayState&) {
    if (--depth_left_ == 0) return fail_recursion();
    ++p_;
    return true;
  }
  bool next_element(ArrayState& st, bool& more) {
    skip_space();
    if (p_ == end_) return fail_eof_list();
    if (st.first) {
      st.first = false;
      if (*p_ == ']') return close_array(more);
      more = true;
      return true;
    }
    if (*p_ == ',') {
      ++p_;
      skip_space();
      if (p_ != end_ && *p_ == ']') return fail_trailing_comma();
      more = true;
      return true;
    }
    if (*p_ == ']') return close_array(more);
    return fail_expected_comma_bracket();
  }
  // After a record's last positional field: the array must end here.
  bool end_fixed_array(ArrayState& st);
  // The same for a record read as a bare sequence of `slots` values (text has no count to give).
  bool end_sequence(ArrayState& st, std::size_t /*slots*/) { return end_fixed_array(st); }

  bool begin_object(ObjectState&) {
    if (--depth_left_ == 0) return fail_recursion();
    ++p_;
    return true;
  }
  bool next_key(ObjectState& st, bool& more, std::string_view& key) {
    bool hit;
    return next_key(st, more, key, std::string_view(), hit);
  }
  // As next_key; `hit` tells whether the key is exactly `expected`, which must be plain text
  // (no quote, backslash or control character). Records pass the field they expect next,
  // which saves the general string scan and comparison for keys in declaration order.
  bool next_key(ObjectState& st, bool& more, std::string_view& key, std::string_view expected, bool& hit) {
    skip_space();
    if (p_ == end_) return fail_eof_object();
    if (st.first) {
      st.first = false;
      if (*p_ == '}') return close_object(more);
    } else if (*p_ == ',') {
      ++p_;
      skip_space();
      if (p_ == end_) return fail_eof_object();
      if (*p_ == '}') return fail_trailing_comma();
    } else if (*p_ == '}') {
      return close_object(more);
    } else {
      return fail_expected_comma_brace();
    }
    if (*p_ != '"') return fail_key_not_string();
    const std::size_t n = expected.size();
    if (static_cast<std::size_t>(end_ - p_) > n + 1 && p_[n + 1] == '"' && !expected.empty() &&
        detail::bytes_equal(p_ + 1, expected.data(), n)) {
      key = std::string_view(p_ + 1, n);
      p_ += n + 2;
      hit = true;
    } else {
      hit = false;
      if (!read_string(key)) return false;
    }
    skip_space();
    if (p_ == end_) return fail_eof_object();
    if (*p_ != ':') return fail_expected_colon();
    ++p_;
    more = true;
    return true;
  }
  // Takes the next value without keeping it: broken text and numbers beyond a double's range
  // fail, depth does not (see above). Nothing is built or unescaped, and nothing is allocated
  // unless containers nest beyond 256 levels.
  bool skip_value();
  // As skip_value, but refusing whatever reading the value with read_value would refuse: also
  // containers beyond the depth budget.
  bool check_value();
  // After the document's value: only whitespace may remain.
  bool finish();
  // For a text already shown to read as one document (is_canonical or canonicalize said so):
  // skip_value and check_value then only find where each value ends, checking nothing again.
  void trust_as_read() { trusted_ = true; }
  // The same, for an object whose members' spans are known (canonical_value_end kept them): a
  // member's value passed over is then jumped, not scanned.
  void trust_as_read(const TopMembers& members) {
    trusted_ = true;
    members_ = &members;
    next_member_ = 0;
  }

  // Takes the next value where `judge(from, end, max_open)` shows that it reads: `judge` returns
  // the byte after a value at `from` that check_value would take, whole and refusing nothing in
  // it, when at most `max_open` containers open inside it (the levels left in this reader's
  // budget), or null. The value's text, the position after it; or nothing, the position unchanged
  // but for whitespace before the value, and the value left to the caller (check_value, say).
  template <class Judge>
  bool take_judged(Judge&& judge, std::string_view& out) {
    skip_space();
    if (trusted_ || p_ == end_) return false;
    const char* after = std::forward<Judge>(judge)(p_, end_, depth_left_ - 1);
    if (after == nullptr || after <= p_ || after > end_) return false;
    out = std::string_view(p_, static_cast<std::size_t>(after - p_));
    p_ = after;
    return true;
  }

  // Where the next value starts, for a later read_at. Take it after the value's key (or element
  // separator) and before the value is taken.
  using Mark = const char*;
  Mark mark() {
    skip_space();
    return p_;
  }
  // Reads the value at `mark` with `read(*this)` as if one level deeper than now (the value sat
  // inside an object that has closed since), then carries on where reading stood. Failures keep
  // the position inside that value.
  template <class F>
  bool read_at(Mark mark, F&& read) {
    const char* resume = p_;
    p_ = mark;
    if (--depth_left_ == 0) return fail_recursion();
    const bool ok = std::forward<F>(read)(*this);
    ++depth_left_;
    if (ok) p_ = resume;
    return ok;
  }

  // Failures. Each records the error and returns false.
  // Takes the next value (scalars are read, so the position is after them) and reports
  // "invalid type: <what it is>, expected <expected>".
  bool invalid_type(std::string_view expected);
  // For a number already read: integers are an invalid value, floats an invalid type.
  bool bad_number(const Number& n, std::string_view expected);
  // Any failure, positioned where reading stopped.
  bool fail(ErrorKind kind, std::string message);

  const Error& error() const { return error_; }
  Error take_error() { return std::move(error_); }

 private:
  void skip_space() {
    while (p_ != end_ && detail::is_space(*p_)) ++p_;
  }
  bool close_array(bool& more) {
    ++p_;
    ++depth_left_;
    more = false;
    return true;
  }
  bool close_object(bool& more) {
    ++p_;
    ++depth_left_;
    more = false;
    return true;
  }
  bool read_number_slow(Number& out);
  // Checks the number grammar from p_ and returns the token's end, or null after failing.
  const char* scan_number(bool& integral);
  bool read_literal(const char* word, std::size_t n);
  // Validates the escape or UTF-8 sequence at p; returns the byte after it or null after failing.
  // With kKeep the escaped character is appended to scratch_.
  template <bool kKeep>
  const char* escape(const char* p);
  const char* check_utf8(const char* p);
  // The byte after the closing quote of the string whose contents start at p, checked as
  // read_string checks it but without unescaping anything; null after failing.
  const char* string_end(const char* p);
  // skip_value, and check_value when `under_budget`.
  bool skip(bool under_budget);
  // skip over a text that reads: strings, brackets and the bytes that end a scalar.
  bool skip_read_text();

  [[gnu::cold]] bool fail_at(ErrorKind kind, std::string message, const char* consumed_end);
  [[gnu::cold]] bool fail_here(ErrorKind kind, const char* message);   // consumed up to p_
  [[gnu::cold]] bool fail_peeked(ErrorKind kind, const char* message); // the byte at p_
  [[gnu::cold]] Token fail_eof_value();
  [[gnu::cold]] Token fail_expected_value();
  [[gnu::cold]] bool fail_eof_list();
  [[gnu::cold]] bool fail_eof_object();
  [[gnu::cold]] bool fail_trailing_comma();
  [[gnu::cold]] bool fail_expected_comma_bracket();
  [[gnu::cold]] bool fail_expected_comma_brace();
  [[gnu::cold]] bool fail_key_not_string();
  [[gnu::cold]] bool fail_expected_colon();
  [[gnu::cold]] bool fail_recursion();

  const char* begin_;
  const char* p_;
  const char* end_;
  int depth_left_ = kDepthBudget;
  bool trusted_ = false;
  const TopMembers* members_ = nullptr;
  std::size_t next_member_ = 0;
  std::string scratch_;
  std::string skip_stack_;
  Error error_;
};

class ValueReader {
 public:
  struct ArrayState {
    const Value* it = nullptr;
    const Value* end = nullptr;
    std::size_t size = 0;
  };
  // Objects are read in the order their members were given (Object::text_member), so a record
  // fails on a parsed value where it fails on the text.
  struct ObjectState {
    const Object* object = nullptr;
    std::size_t next = 0;
    std::size_t size = 0;
  };

  explicit ValueReader(const Value& root) : cur_(&root) {}

  Token peek() const {
    switch (cur_->type()) {
      case Value::Type::null: return Token::null;
      case Value::Type::boolean: return Token::boolean;
      case Value::Type::i64:
      case Value::Type::u64:
      case Value::Type::f64: return Token::number;
      case Value::Type::string: return Token::string;
      case Value::Type::array: return Token::array;
      case Value::Type::object: return Token::object;
    }
    return Token::error;
  }
  bool read_null() { return true; }
  bool read_bool(bool& out) {
    out = *cur_->as_bool();
    return true;
  }
  bool read_number(Number& out);
  bool read_string(std::string_view& out) {
    out = *cur_->as_string();
    return true;
  }
  bool begin_array(ArrayState& st) {
    if (--depth_left_ == 0) return fail_recursion();
    const Array& a = *cur_->as_array();
    st.it = a.data();
    st.end = a.data() + a.size();
    st.size = a.size();
    return true;
  }
  bool next_element(ArrayState& st, bool& more) {
    if (st.it == st.end) {
      ++depth_left_;
      more = false;
      return true;
    }
    cur_ = st.it++;
    more = true;
    return true;
  }
  bool end_fixed_array(ArrayState& st);
  // A longer array fails with "invalid length L, expected {slots} elements in sequence".
  bool end_sequence(ArrayState& st, std::size_t slots);
  bool begin_object(ObjectState& st) {
    if (--depth_left_ == 0) return fail_recursion();
    st.object = cur_->as_object();
    st.next = 0;
    st.size = st.object->text_size();
    return true;
  }
  bool next_key(ObjectState& st, bool& more, std::string_view& key) {
    if (st.next == st.size) {
      ++depth_left_;
      more = false;
      return true;
    }
    const Object::Member& m = st.object->text_member(st.next++);
    key = m.first;
    cur_ = &m.second;
    more = true;
    return true;
  }
  bool next_key(ObjectState& st, bool& more, std::string_view& key, std::string_view expected, bool& hit) {
    if (!next_key(st, more, key)) return false;
    hit = more && key == expected;
    return true;
  }
  bool skip_value() { return true; }

  // As TextReader's: the value the next read would take, read later with read_at.
  using Mark = const Value*;
  Mark mark() const { return cur_; }
  template <class F>
  bool read_at(Mark mark, F&& read) {
    const Value* resume = cur_;
    cur_ = mark;
    if (--depth_left_ == 0) return fail_recursion();
    const bool ok = std::forward<F>(read)(*this);
    ++depth_left_;
    cur_ = resume;
    return ok;
  }

  bool invalid_type(std::string_view expected);
  bool bad_number(const Number& n, std::string_view expected);
  bool fail(ErrorKind kind, std::string message);

  // The value the next read would take.
  const Value& current() const { return *cur_; }

  const Error& error() const { return error_; }
  Error take_error() { return std::move(error_); }

 private:
  [[gnu::cold]] bool fail_recursion();

  const Value* cur_;
  int depth_left_ = kDepthBudget;
  Error error_;
};

// Reads the next value of the source into `out` (a null Value), under the depth budget.
bool read_value(TextReader& r, Value& out);
bool read_value(ValueReader& r, Value& out);

// A whole document: whitespace, one value, whitespace.
JsonResult<Value> parse(std::string_view text);
// A whole document whose top level must be an array; its elements as parsed.
JsonResult<std::vector<Value>> parse_json_value_list(std::string_view text);

// parse_json_value_list without building anything: whether `text` is a document whose top level is
// an array, with the same rules and the same failure parse_json_value_list gives, at a fraction of
// its cost. For texts that are only kept, not read.
JsonResult<void> check_json_value_list(std::string_view text);

// parse_json_value_list one element at a time: `each(Value&&)` takes every element as soon as it
// is parsed, in order, so a caller that keeps only what it makes of them never holds the whole
// tree. The same rules and failures; a failure may come after elements were handed over, and the
// caller then drops what it made of them. An `each` that returns bool stops the reading when it
// answers false: nothing after that element is read or checked, and the call succeeds.
template <class Each>
JsonResult<void> for_each_json_value(std::string_view text, Each&& each) {
  TextReader r(text);
  const Token t = r.peek();
  if (t == Token::error) return std::unexpected(r.take_error());
  if (t != Token::array) {
    r.invalid_type("a sequence");
    return std::unexpected(r.take_error());
  }
  TextReader::ArrayState st;
  if (!r.begin_array(st)) return std::unexpected(r.take_error());
  for (;;) {
    bool more;
    if (!r.next_element(st, more)) return std::unexpected(r.take_error());
    if (!more) break;
    Value element;
    if (!read_value(r, element)) return std::unexpected(r.take_error());
    if constexpr (std::is_same_v<std::invoke_result_t<Each&, Value&&>, bool>) {
      if (!each(std::move(element))) return {};
    } else {
      each(std::move(element));
    }
  }
  if (!r.finish()) return std::unexpected(r.take_error());
  return {};
}

// parse(text) with only the top-level members named in `keys` kept: those values are read as
// parse reads them; every other value is only checked (check_value), which costs a fraction of
// building it. Fails exactly where parse fails, with the same error; a key given more than once
// keeps its last value. A top level that is not an object is returned whole.
JsonResult<Value> parse_members(std::string_view text, std::span<const std::string_view> keys);
// The same of a text already shown to read as one document (TextReader::trust_as_read).
JsonResult<Value> parse_members_of_read_text(std::string_view text, std::span<const std::string_view> keys);

}  // namespace velto::json
