/*
 * Reads JSON either from text or from an already built Value, and turns each failure into a stored
 * error plus a false return, so callers pass the false up and collect the error at the top. The
 * text side keeps one cursor, p_, between begin_ and end_: peek() tells which kind of value comes
 * next and the matching read call moves p_ past it. Skipping runs the same grammar over the same
 * cursor without building anything, while ValueBuilder recurses over the reader to make Values.
 * The parse functions at the end join these steps and call finish(), without which extra bytes
 * after the value would go unnoticed.
 */
#include "base/json/reader.h"

#include "base/json/swar.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "base/json/writer.h"

namespace velto::json {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so 0x80 to 0xBF pass.
inline bool is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Takes both letter cases; -1 marks a byte that is no hex digit, which callers test with `< 0`.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point that is no surrogate: escape() joins pairs and refuses lone halves before
// it calls this. U+20AC takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

// A string as the error messages show it: in quotes, with quotes, backslashes and control
// characters escaped.
std::string debug_string(std::string_view s) {
  std::string out = "string \"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 15];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Uses the same words as TextReader::invalid_type, so a wrong type is reported alike from text and
// from a Value. Numbers are repacked as a Number to share describe_number.
std::string describe_value(const Value& v) {
  switch (v.type()) {
    case Value::Type::null: return "null";
    case Value::Type::boolean: return *v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Type::i64: {
      Number n;
      n.kind = Number::Kind::i64;
      n.i = *v.as_i64();
      return describe_number(n);
    }
    case Value::Type::u64: {
      Number n;
      n.kind = Number::Kind::u64;
      n.u = *v.as_u64();
      return describe_number(n);
    }
    case Value::Type::f64: {
      Number n;
      n.kind = Number::Kind::f64;
      n.d = *v.as_double();
      return describe_number(n);
    }
    case Value::Type::string: return debug_string(*v.as_string());
    case Value::Type::array: return "sequence";
    case Value::Type::object: return "map";
  }
  return "value";
}

// Leaves has_position false, so display() gives the bare message without a line and column.
Error error_without_position(ErrorKind kind, std::string message) {
  Error e;
  e.kind = kind;
  e.message = std::move(message);
  return e;
}

}  // namespace

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::i64: return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::u64: return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::f64: {
      std::string out = "floating point `";
      // NaN is the one value unequal to itself. It and the two infinities get their names here, so
      // append_double sees finite numbers alone.
      if (n.d != n.d) out += "NaN";
      else if (n.d == 1.0 / 0.0) out += "inf";
      else if (n.d == -1.0 / 0.0) out += "-inf";
      else append_double(out, n.d);
      out += '`';
      return out;
    }
  }
  return {};
}

// With "null" and "a sequence" this gives "invalid type: null, expected a sequence".
std::string invalid_type_message(std::string_view unexpected, std::string_view expected) {
  std::string out = "invalid type: ";
  out += unexpected;
  out += ", expected ";
  out += expected;
  return out;
}

// The wording depends on how many words there are: two give "expected `a` or `b`", three or more
// give "expected one of `a`, `b`, `c`", and an empty list gets a phrase of its own.
std::string unknown_variant_message(std::string_view word, std::span<const std::string_view> words) {
  std::string out = "unknown variant `";
  out += word;
  out += "`, ";
  auto quoted = [&](std::string_view w) {
    out += '`';
    out += w;
    out += '`';
  };
  switch (words.size()) {
    case 0: out += "there are no variants"; break;
    case 1:
      out += "expected ";
      quoted(words[0]);
      break;
    case 2:
      out += "expected ";
      quoted(words[0]);
      out += " or ";
      quoted(words[1]);
      break;
    default:
      out += "expected one of ";
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ", ";
        quoted(words[i]);
      }
  }
  return out;
}

std::string record_expectation(std::string_view name, std::size_t count) {
  std::string out = "struct ";
  out += name;
  out += " with ";
  out += std::to_string(count);
  // A count of 0 takes the plural too: "0 elements".
  out += count == 1 ? " element" : " elements";
  return out;
}

// ---- TextReader: failures ----

bool TextReader::fail_at(ErrorKind kind, std::string message, const char* consumed_end) {
  error_.kind = kind;
  error_.message = std::move(message);
  // Position from the byte offset, counted only now that it is needed.
  std::uint64_t line = 1;
  const char* line_start = begin_;
  // Hops from newline to newline. When the newline is itself the last byte consumed, line_start
  // equals consumed_end and the column is 0.
  for (const char* q = begin_; q < consumed_end;) {
    const void* nl = std::memchr(q, '\n', static_cast<std::size_t>(consumed_end - q));
    if (nl == nullptr) break;
    ++line;
    q = static_cast<const char*>(nl) + 1;
    line_start = q;
  }
  // The column counts bytes, not characters: a two-byte letter moves it by 2.
  const auto column = static_cast<std::uint64_t>(consumed_end - line_start);
  // Held at the 32-bit maximum, so a huge input gives a capped position and not a wrapped one.
  error_.line = static_cast<std::uint32_t>(std::min<std::uint64_t>(line, UINT32_MAX));
  error_.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(column, UINT32_MAX));
  error_.has_position = true;
  return false;
}

bool TextReader::fail_here(ErrorKind kind, const char* message) { return fail_at(kind, message, p_); }

// Blames the byte at p_, which has been looked at but not consumed, hence the + 1. At the end of
// the text there is no such byte and the position is the end itself.
bool TextReader::fail_peeked(ErrorKind kind, const char* message) {
  return fail_at(kind, message, p_ == end_ ? end_ : p_ + 1);
}

// Returns the error token so that code handing out tokens can record the failure and return in one
// statement.
Token TextReader::fail_eof_value() {
  fail_peeked(ErrorKind::eof, "EOF while parsing a value");
  return Token::error;
}

Token TextReader::fail_expected_value() {
  fail_peeked(ErrorKind::syntax, "expected value");
  return Token::error;
}

// These helpers return false so that a bool reader can fail with `return fail_...()`. All of them
// blame the byte at p_, so p_ must stand on the offending byte when they are called.
bool TextReader::fail_eof_list() { return fail_peeked(ErrorKind::eof, "EOF while parsing a list"); }
bool TextReader::fail_eof_object() { return fail_peeked(ErrorKind::eof, "EOF while parsing an object"); }
bool TextReader::fail_trailing_comma() { return fail_peeked(ErrorKind::syntax, "trailing comma"); }
bool TextReader::fail_expected_comma_bracket() { return fail_peeked(ErrorKind::syntax, "expected `,` or `]`"); }
bool TextReader::fail_expected_comma_brace() { return fail_peeked(ErrorKind::syntax, "expected `,` or `}`"); }
bool TextReader::fail_key_not_string() { return fail_peeked(ErrorKind::syntax, "key must be a string"); }
bool TextReader::fail_expected_colon() { return fail_peeked(ErrorKind::syntax, "expected `:`"); }
bool TextReader::fail_recursion() { return fail_peeked(ErrorKind::recursion_limit, "recursion limit exceeded"); }

bool TextReader::fail(ErrorKind kind, std::string message) { return fail_at(kind, std::move(message), p_); }

// Reads the scalar it complains about, for two reasons: the message can then show its value, and
// the position falls after it. A malformed scalar reports its own syntax error instead. Arrays and
// objects are named by kind and not entered, so the position stays before their opening bracket.
bool TextReader::invalid_type(std::string_view expected) {
  std::string unexpected;
  switch (peek()) {
    case Token::error: return false;
    case Token::null:
      if (!read_null()) return false;
      unexpected = "null";
      break;
    case Token::boolean: {
      bool b;
      if (!read_bool(b)) return false;
      unexpected = b ? "boolean `true`" : "boolean `false`";
      break;
    }
    case Token::number: {
      Number n;
      if (!read_number(n)) return false;
      unexpected = describe_number(n);
      break;
    }
    case Token::string: {
      std::string_view s;
      if (!read_string(s)) return false;
      unexpected = debug_string(s);
      break;
    }
    case Token::array: unexpected = "sequence"; break;
    case Token::object: unexpected = "map"; break;
  }
  return fail(ErrorKind::invalid_type, invalid_type_message(unexpected, expected));
}

// Separates two failures. A number read as a double has the wrong type, while an integer has the
// right type but a value the target can't hold: 300 gives "invalid value: integer `300`, expected
// ...".
bool TextReader::bad_number(const Number& n, std::string_view expected) {
  if (n.kind == Number::Kind::f64) return fail(ErrorKind::invalid_type, invalid_type_message(describe_number(n), expected));
  std::string message = "invalid value: ";
  message += describe_number(n);
  message += ", expected ";
  message += expected;
  return fail(ErrorKind::invalid_value, std::move(message));
}

// ---- TextReader: scalars ----

bool TextReader::read_literal(const char* word, std::size_t n) {
  // The first byte was seen by peek().
  for (std::size_t i = 1; i < n; ++i) {
    // Text that stops inside the word is an EOF failure, while a wrong letter is a syntax failure
    // at that letter: "nul" ends early, and "nulx" blames column 4.
    if (p_ + i == end_) return fail_at(ErrorKind::eof, "EOF while parsing a value", end_);
    if (p_[i] != word[i]) return fail_at(ErrorKind::syntax, "expected ident", p_ + i + 1);
  }
  // p_ moves once the whole word has matched, so a failed literal leaves the cursor at its first
  // byte.
  p_ += n;
  return true;
}

bool TextReader::read_null() { return read_literal("null", 4); }

bool TextReader::read_bool(bool& out) {
  // Needs p_ on the `t` or `f` that peek() saw. `out` is set before the rest of the word is
  // checked, so it means nothing when this returns false.
  out = *p_ == 't';
  return out ? read_literal("true", 4) : read_literal("false", 5);
}

// Checks the number grammar from p_ and returns the byte after the number, without moving p_. Null
// means the error is already recorded. `integral` turns false once a fraction or an exponent
// appears, even where the value is whole, as in 1e2.
const char* TextReader::scan_number(bool& integral) {
  const char* p = p_;
  if (*p == '-') ++p;
  if (p == end_) {
    fail_at(ErrorKind::eof, "EOF while parsing a value", end_);
    return nullptr;
  }
  // A leading zero must stand alone: "0" and "0.5" go on, "01" is refused at its second digit.
  if (*p == '0') {
    ++p;
    if (p < end_ && detail::is_digit(*p)) {
      fail_at(ErrorKind::syntax, "invalid number", p + 1);
      return nullptr;
    }
  } else if (detail::is_digit(*p)) {
    while (p < end_ && detail::is_digit(*p)) ++p;
  } else {
    fail_at(ErrorKind::syntax, "invalid number", p + 1);
    return nullptr;
  }
  integral = true;
  // A `.` or an exponent mark needs at least one digit after it: "1." at the end of the text is an
  // EOF failure, and "1.x" is an invalid number at the x.
  auto digits = [&]() -> bool {
    if (p == end_) {
      fail_at(ErrorKind::eof, "EOF while parsing a value", end_);
      return false;
    }
    if (!detail::is_digit(*p)) {
      fail_at(ErrorKind::syntax, "invalid number", p + 1);
      return false;
    }
    while (p < end_ && detail::is_digit(*p)) ++p;
    return true;
  };
  if (p < end_ && *p == '.') {
    ++p;
    integral = false;
    if (!digits()) return nullptr;
  }
  if (p < end_ && (*p == 'e' || *p == 'E')) {
    ++p;
    integral = false;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    if (!digits()) return nullptr;
  }
  return p;
}

// Works in two stages: integers are summed exactly in 64 bits, and whatever does not fit there, or
// has a fraction or exponent, is read as a double. p_ stays on the number's first byte until the
// outcome is known.
bool TextReader::read_number_slow(Number& out) {
  bool integral = false;
  const char* end = scan_number(integral);
  if (end == nullptr) return false;
  const char* start = p_;
  const bool neg = *start == '-';
  if (integral) {
    std::uint64_t v = 0;
    bool overflow = false;
    // `neg` adds 0 or 1, which steps over the minus sign.
    for (const char* d = start + neg; d < end; ++d) {
      // Both steps can overflow. For 18446744073709551616 the multiplication still fits, giving
      // 18446744073709551610, and adding the last digit, 6, does not.
      if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, static_cast<unsigned>(*d - '0'), &v)) {
        overflow = true;
        break;
      }
    }
    if (!overflow) {
      if (!neg || v == 0) {
        // "-0" is the integer 0.
        out.kind = Number::Kind::u64;
        // Every non-negative integer comes out as u64, including those an i64 could hold. The i64
        // kind below is left to negative ones.
        out.u = v;
        p_ = end;
        return true;
      }
      // The magnitude of a negative i64 may reach 2^63, one more than the positive maximum.
      // Negating in unsigned arithmetic avoids signed overflow there: 0 - v for v = 5 wraps to
      // 2^64 - 5, which converts to -5.
      if (v <= (std::uint64_t{1} << 63)) {
        out.kind = Number::Kind::i64;
        out.i = static_cast<std::int64_t>(0 - v);
        p_ = end;
        return true;
      }
    }
    // Beyond the 64-bit ranges: read as a double below.
  }
  double d = 0;
  auto r = std::from_chars(start, end, d);
  // from_chars gives the same error for too large and too small and leaves `d` untouched, so the
  // two cases must be told apart here: the first is refused, the second becomes zero.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: find the decimal exponent of the leading digit.
    long long exp10 = 0;
    const char* q = start + neg;
    long long int_digits = 0;
    bool seen_nonzero = false;
    long long leading_frac_zeros = 0;
    for (; q < end && detail::is_digit(*q); ++q) {
      // Zeros before the first nonzero digit don't add to the magnitude, so "0.5" has int_digits
      // 0.
      if (*q != '0') seen_nonzero = true;
      if (seen_nonzero) ++int_digits;
    }
    if (q < end && *q == '.') {
      for (++q; q < end && detail::is_digit(*q); ++q) {
        if (seen_nonzero) continue;
        if (*q == '0') ++leading_frac_zeros;
        else seen_nonzero = true;
      }
    }
    if (q < end && (*q | 0x20) == 'e') {
      ++q;
      bool eneg = false;
      if (*q == '+' || *q == '-') eneg = *q++ == '-';
      // The cap keeps an exponent with very many digits from overflowing; a billion is far outside
      // a double's range already.
      for (; q < end; ++q) exp10 = std::min<long long>(exp10 * 10 + (*q - '0'), 1'000'000'000);
      if (eneg) exp10 = -exp10;
    }
    // For 1e400 this is 400 + 1 = 401, so it is refused. For 0.001e-400 it is -400 - 2 = -402, so
    // it becomes zero.
    const long long magnitude = int_digits > 0 ? exp10 + int_digits : exp10 - leading_frac_zeros;
    if (magnitude > 0) {
      // Moved first because fail_here takes its position from p_, which puts the failure after the
      // whole number.
      p_ = end;
      return fail_here(ErrorKind::syntax, "number out of range");
    }
    // A number too small for a double keeps its sign as -0.0 or 0.0.
    d = neg ? -0.0 : 0.0;
  }
  out.kind = Number::Kind::f64;
  out.d = d;
  p_ = end;
  return true;
}

// ---- TextReader: strings ----

const char* TextReader::check_utf8(const char* p) {
  // One or more multi-byte sequences; stops at the next ASCII byte.
  while (p < end_) {
    const auto c = static_cast<unsigned char>(*p);
    // Callers enter on a byte of 0x80 or above, so this return comes after at least one whole
    // sequence.
    if (c < 0x80) return p;
    // Runs of two-byte sequences (Arabic, accented Latin), four at a time: leads 110xxxxx
    // other than C0/C1, continuations 10xxxxxx.
    if constexpr (std::endian::native == std::endian::little) {
      const char* q = p;
      while (end_ - q >= 8) {
        std::uint64_t x;
        std::memcpy(&x, q, 8);
        // Tests four lead and continuation pairs at once. Read as little-endian, each 16-bit lane
        // holds the lead in its low byte and the continuation in its high byte, so the lane must
        // match C0 under E0 and 80 under C0.
        if ((x & 0xC0E0C0E0C0E0C0E0ull) != 0x80C080C080C080C0ull) break;
        const std::uint64_t lead_bits = x & 0x001E001E001E001Eull;
        // Refuses the leads C0 and C1, whose masked bits are 0. Adding 0x7FFF sets a lane's top
        // bit exactly when those bits are nonzero: C3 gives 2 + 0x7FFF = 0x8001, C1 gives 0x7FFF.
        // The largest sum is 0x801D, so no lane carries into the next.
        if (((lead_bits + 0x7FFF7FFF7FFF7FFFull) & 0x8000800080008000ull) != 0x8000800080008000ull) break;
        q += 8;
      }
      // After progress the loop starts over, because p may now be at the end or on an ASCII byte.
      // Without progress the slower tests below must handle this byte, or the loop would not
      // advance.
      if (q != p) {
        p = q;
        continue;
      }
    }
    // Two-byte sequences (Arabic, accented Latin) first.
    if (c >= 0xC2 && c <= 0xDF && end_ - p >= 2 && is_cont(static_cast<unsigned char>(p[1]))) {
      p += 2;
      continue;
    }
    std::size_t n;
    unsigned char lo, hi;
    if (!swar::utf8_lead(c, n, lo, hi)) {
      fail_at(ErrorKind::syntax, "invalid unicode code point", p + 1);
      return nullptr;
    }
    for (std::size_t i = 1; i < n; ++i) {
      // A character cut off by the end of the text counts as an unfinished string, not as a bad
      // code point.
      if (p + i == end_) {
        fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
        return nullptr;
      }
      const auto b = static_cast<unsigned char>(p[i]);
      // `lo` and `hi` narrow the second byte alone, by what the lead allows; later bytes need just
      // the continuation form.
      const bool ok = i == 1 ? (b >= lo && b <= hi) : is_cont(b);
      if (!ok) {
        fail_at(ErrorKind::syntax, "invalid unicode code point", p + i + 1);
        return nullptr;
      }
    }
    p += n;
  }
  // Reached when the text ends right after a complete character. The string loops then see p ==
  // end_ and report the missing quote.
  return p;
}

// Returns the byte after the escape, or null with the error recorded. It works on the pointer it
// is given and leaves p_ alone. Both forms apply the same checks, so a string that is skipped
// fails where a string that is read would.
template <bool kKeep>
const char* TextReader::escape(const char* p) {
  // p is at the backslash. With kKeep the character goes to scratch_; without, it is only checked.
  if (p + 1 == end_) {
    fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
    return nullptr;
  }
  char simple = 0;
  switch (p[1]) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': break;
    default: fail_at(ErrorKind::syntax, "invalid escape", p + 2); return nullptr;
  }
  // Zero can serve as the mark for `u` because none of the short escapes stands for a zero byte.
  if (simple != 0) {
    if constexpr (kKeep) scratch_.push_back(simple);
    return p + 2;
  }
  // Reads exactly four hex digits at q and does not move q, so each call is followed by q += 4.
  // The digits 0041 give 0x41.
  auto hex4 = [&](const char* q, std::uint32_t& v) -> bool {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (q + i == end_) return fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
      const int h = hex_value(q[i]);
      if (h < 0) return fail_at(ErrorKind::syntax, "invalid escape", q + i + 1);
      v = v * 16 + static_cast<std::uint32_t>(h);
    }
    return true;
  };
  std::uint32_t cp;
  const char* q = p + 2;
  if (!hex4(q, cp)) return nullptr;
  q += 4;
  // A low surrogate may come only as the second half of a pair, so it is refused when met first.
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    fail_at(ErrorKind::syntax, "lone leading surrogate in hex escape", q);
    return nullptr;
  }
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (char want : {'\\', 'u'}) {
      if (q == end_) {
        fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
        return nullptr;
      }
      if (*q != want) {
        fail_at(ErrorKind::syntax, "unexpected end of hex escape", q + 1);
        return nullptr;
      }
      ++q;
    }
    std::uint32_t low;
    if (!hex4(q, low)) return nullptr;
    q += 4;
    if (low < 0xDC00 || low > 0xDFFF) {
      fail_at(ErrorKind::syntax, "lone leading surrogate in hex escape", q);
      return nullptr;
    }
    // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  if constexpr (kKeep) append_utf8(scratch_, cp);
  return q;
}

// Inline where it is used: most strings end within their first sixteen bytes, and the call would
// cost more than scanning them.
[[gnu::always_inline]] inline const char* TextReader::string_end(const char* p) {
  // Starts at the first byte after the opening quote and returns the byte after the closing one.
  // It takes the same steps as read_string but writes nothing to scratch_, so a view returned
  // earlier by read_string is not disturbed.
  for (;;) {
    p = swar::find_string_stop<true>(p, end_);
    if (p == end_) {
      fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
      return nullptr;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c >= 0x80) {
      p = check_utf8(p);
    } else if (c == '\\') {
      p = escape<false>(p);
    } else {
      fail_at(ErrorKind::syntax, "control character (\\u0000-\\u001F) found while parsing a string", p + 1);
      return nullptr;
    }
    // check_utf8 and escape have recorded their own error when they return null.
    if (p == nullptr) return nullptr;
  }
}

bool TextReader::read_string(std::string_view& out) {
  // p_ is at the opening quote. Without escapes the result is a view of the input.
  const char* const start = p_ + 1;
  const char* p = start;
  // `run` starts the stretch of input not yet copied to scratch_. It matters once an escape has
  // been met; until then the whole string is still one view.
  const char* run = start;
  bool copied = false;
  for (;;) {
    p = swar::find_string_stop<true>(p, end_);
    if (p == end_) return fail_at(ErrorKind::eof, "EOF while parsing a string", end_);
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      if (copied) {
        scratch_.append(run, p);
        // The view now points into scratch_, which the next string with an escape clears. Callers
        // that need the text longer must copy it first.
        out = scratch_;
      } else {
        out = std::string_view(start, static_cast<std::size_t>(p - start));
      }
      p_ = p + 1;
      return true;
    }
    if (c >= 0x80) {
      // Multi-byte characters are checked but stay part of the run, so they don't force a copy.
      p = check_utf8(p);
      if (p == nullptr) return false;
      continue;
    }
    if (c == '\\') {
      // The first escape switches from viewing to copying. For a\nb the run "a" is appended,
      // escape() adds the newline, `run` moves to the b, and the closing quote appends that last
      // stretch.
      if (!copied) {
        scratch_.clear();
        copied = true;
      }
      scratch_.append(run, p);
      p = escape<true>(p);
      if (p == nullptr) return false;
      run = p;
      continue;
    }
    return fail_at(ErrorKind::syntax, "control character (\\u0000-\\u001F) found while parsing a string", p + 1);
  }
}

// ---- TextReader: structure ----

bool TextReader::skip_value() { return skip(false); }

// Differs from skip_value() in holding the value to the nesting budget, so nesting too deep for a
// read is refused here as well.
bool TextReader::check_value() { return skip(true); }

namespace {
// Setting bit 0x20 folds E onto e. This is meant for bytes scan_number has accepted, where no
// other byte folds to that letter.
bool has_exponent(const char* p, const char* end) {
  for (; p < end; ++p) {
    if ((*p | 0x20) == 'e') return true;
  }
  return false;
}

// Where the container opening at p ends (the byte after its closing bracket) in a text known to
// read; null when the text ends first. Only quotes, backslashes and brackets matter: they are found
// sixteen bytes at a time, and between them nothing is looked at.
const char* read_text_container_end(const char* p, const char* end) {
  // One counter serves both kinds of bracket, since a text that reads has them properly paired.
  std::size_t open = 0;
  bool in_string = false;
  bool escaped_next = false;  // the byte at p is escaped (a backslash ended the previous step)
  // One byte that matters, at q; the byte after the container when it closes there.
  const auto step = [&](const char* q) -> const char* {
    // Brackets inside a string are ignored, and a backslash matters only there. Opening and
    // closing quotes simply switch in_string.
    const char c = *q;
    if (in_string) {
      if (c == '\\') {
        escaped_next = true;
      } else if (c == '"') {
        in_string = false;
      }
      return nullptr;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++open;
    } else if ((c == '}' || c == ']') && --open == 0) {
      return q + 1;
    }
    return nullptr;
  };
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i curly = _mm_set1_epi8('{');
  const __m128i square = _mm_set1_epi8('[');
  const __m128i close_curly = _mm_set1_epi8('}');
  const __m128i close_square = _mm_set1_epi8(']');
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i m = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                     _mm_or_si128(_mm_cmpeq_epi8(x, curly), _mm_cmpeq_epi8(x, square))),
        _mm_or_si128(_mm_cmpeq_epi8(x, close_curly), _mm_cmpeq_epi8(x, close_square)));
    // Bit i is set when byte i is one of the six characters that matter.
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(m));
    // A backslash in the last byte of the previous block escapes byte 0 of this one.
    if (escaped_next) {
      bits &= ~1u;  // the escaped byte is the string's own, whatever it is
      escaped_next = false;
    }
    while (bits != 0) {
      const int i = std::countr_zero(bits);
      // Clears the lowest set bit, so the bytes are visited from left to right, which the string
      // state depends on.
      bits &= bits - 1;
      if (const char* after = step(p + i)) return after;
      if (escaped_next) {
        // After a backslash the next byte must not reach step(): with the backslash at 4 and a
        // quote at 5, bit 5 is cleared and the string goes on. At 15 the flag stays set for the
        // next block or for the byte loop below.
        if (i == 15) break;  // the escaped byte starts the next sixteen
        bits &= ~(1u << (i + 1));
        escaped_next = false;
      }
    }
    p += 16;
  }
#endif
  // Handles the last bytes, fewer than sixteen, or the whole text where SSE2 is absent. It picks
  // up the open count, the string state and the pending escape as the blocks left them.
  for (; p < end; ++p) {
    if (escaped_next) {
      escaped_next = false;
      continue;
    }
    if (const char* after = step(p)) return after;
  }
  return nullptr;
}
}  // namespace

// Finds where a value ends without checking it, so it suits only text that has already been read
// without error. It first tries the recorded member spans and otherwise scans by the value's first
// byte.
bool TextReader::skip_read_text() {
  skip_space();
  if (members_ != nullptr) {
    // Members come in their order, so the one starting here, if any, is at or past the last one.
    const auto at = static_cast<std::uint32_t>(p_ - begin_);
    // next_member_ only moves forward, so passing over all members of an object costs one sweep of
    // the list. A start offset that matches no entry falls through to the scan.
    const TopMembers& ms = *members_;
    while (next_member_ < ms.size() && ms[next_member_].value_at < at) ++next_member_;
    if (next_member_ < ms.size() && ms[next_member_].value_at == at) {
      // Jumps straight to the recorded end; the bytes of the value are not looked at.
      p_ = begin_ + ms[next_member_++].value_end;
      return true;
    }
  }
  // The byte after the closing quote of the string whose contents start at p: the first quote not
  // escaped by an odd run of backslashes.
  const auto string_after = [&](const char* p) -> const char* {
    for (;;) {
      const void* at = std::memchr(p, '"', static_cast<std::size_t>(end_ - p));
      if (at == nullptr) return nullptr;
      const char* q = static_cast<const char*>(at);
      const char* run = q;
      while (run > p && run[-1] == '\\') --run;
      // Backslashes pair up, so an even run before the quote leaves it unescaped. Two backslashes
      // then a quote end the string; one backslash then a quote does not, and the search goes on
      // after it.
      if (((q - run) & 1) == 0) return q + 1;
      p = q + 1;
    }
  };
  const char* p = p_;
  // The comparison is false by design: it records the EOF error and turns the returned token into
  // the bool this method needs.
  if (p == end_) return fail_eof_value() != Token::error;
  if (*p == '"') {
    p = string_after(p + 1);
  } else if (*p == '{' || *p == '[') {
    p = read_text_container_end(p, end_);
  } else {
    while (p != end_ && *p != ',' && *p != ']' && *p != '}' && !detail::is_space(*p)) ++p;
  }
  // Only a text that does not read, given as one that does, ends here.
  if (p == nullptr) return fail_at(ErrorKind::eof, "EOF while skipping a value", end_);
  // A number or literal was ended by the first comma, closing bracket or space, and p_ is left on
  // that byte for the caller to handle.
  p_ = p;
  return true;
}

bool TextReader::skip(bool under_budget) {
  if (trusted_) return skip_read_text();
  // Iterative, and building nothing: strings are checked in place, never unescaped. The open
  // containers are one bit each (set for an object), the first 256 in `kinds`; only skip_value,
  // which has no budget, can go deeper, into skip_stack_. Reading would fail on opening a
  // container when depth_left_ - 1 levels are open.
  std::uint64_t kinds[4] = {};
  std::size_t open = 0;
  bool in_object = false;  // the kind of the innermost open container
  // With depth_left_ at 3, two containers may be open and opening a third fails. Without the
  // budget the limit is out of reach.
  const std::size_t max_open = under_budget ? static_cast<std::size_t>(depth_left_ - 1) : SIZE_MAX;
  auto push = [&](bool object) {
    if (open < 256) {
      std::uint64_t& word = kinds[open >> 6];
      // Level 70 lands in word 1, bit 6. The bit must be cleared for an array as well as set for
      // an object, because a container closed earlier at this level may have left it set.
      const std::uint64_t bit = std::uint64_t{1} << (open & 63);
      word = object ? word | bit : word & ~bit;
    } else {
      // Emptied on first use in this call, since a skip that failed midway can leave entries
      // behind.
      if (open == 256) skip_stack_.clear();
      skip_stack_.push_back(object ? '{' : '[');
    }
    ++open;
    in_object = object;
  };
  auto pop = [&] {
    --open;
    // After the decrement, `open` is the index of the level being closed, and levels from 256 up
    // live in skip_stack_.
    if (open >= 256) skip_stack_.pop_back();
    if (open == 0) return;
    const std::size_t i = open - 1;
    // Restores the kind of the container that is now innermost, which decides whether a key or a
    // bare value may follow a comma.
    in_object = i < 256 ? ((kinds[i >> 6] >> (i & 63)) & 1) != 0 : skip_stack_.back() == '{';
  };
  // A key of an object being skipped, p_ at its opening quote, and the colon after it.
  auto key_and_colon = [&] {
    const char* e = string_end(p_ + 1);
    if (e == nullptr) return false;
    p_ = e;
    skip_space();
    if (p_ == end_) return fail_eof_object();
    if (*p_ != ':') return fail_expected_colon();
    ++p_;
    return true;
  };
  auto literal = [&](const char* word, std::size_t n) {
    // Compares the whole word at once; on a mismatch read_literal goes byte by byte to find the
    // exact position and kind of failure.
    if (static_cast<std::size_t>(end_ - p_) >= n && detail::bytes_equal(p_, word, n)) {
      p_ += n;
      return true;
    }
    return read_literal(word, n);
  };
  // Each turn takes one value. Opening a container that is not empty goes straight to the next
  // turn for its first value; everything else falls to the inner loop, which closes containers and
  // handles commas. For [1,[]] the inner array never gets pushed, and the last bracket brings
  // `open` to 0.
  for (;;) {
    const Token t = peek();
    switch (t) {
      case Token::error: return false;
      case Token::null:
        if (!literal("null", 4)) return false;
        break;
      case Token::boolean:
        if (!(*p_ == 't' ? literal("true", 4) : literal("false", 5))) return false;
        break;
      case Token::number: {
        // Integers of up to 300 digits, the common case, end at a byte no number goes on with.
        const char* p = p_ + (*p_ == '-');
        // A whole number of up to 300 digits is below 1e300 and so within a double's range, which
        // means no range check is needed.
        const char* limit = end_ - p > 300 ? p + 300 : end_;
        if (p < limit && *p >= '1' && *p <= '9') {
          ++p;
          while (p < limit && detail::is_digit(*p)) ++p;
          // Needs a byte after the digits within the limit. A number that ends the text, runs past
          // the limit, or goes on with a fraction or exponent is left to scan_number.
          if (p < limit && *p != '.' && (*p | 0x20) != 'e') {
            p_ = p;
            break;
          }
        }
        bool integral;
        const char* e = scan_number(integral);
        if (e == nullptr) return false;
        // Only an exponent or hundreds of digits can leave a double's range: those are read, so a
        // skipped number is refused where a read one would be.
        if (e - p_ > 300 || (!integral && has_exponent(p_, e))) {
          Number n;
          // Reads from p_, which scan_number did not move, and moves it on success.
          if (!read_number(n)) return false;
          break;
        }
        p_ = e;
        break;
      }
      case Token::string: {
        const char* e = string_end(p_ + 1);
        if (e == nullptr) return false;
        p_ = e;
        break;
      }
      case Token::array:
        // Checked before looking inside, so an empty container needs room in the budget as well.
        if (open >= max_open) return fail_recursion();
        ++p_;
        skip_space();
        if (p_ == end_) return fail_eof_list();
        // An empty array is already a finished value: it is not pushed, and the break leaves the
        // switch for the closing loop.
        if (*p_ == ']') {
          ++p_;
          break;
        }
        push(false);
        continue;
      case Token::object:
        if (open >= max_open) return fail_recursion();
        ++p_;
        skip_space();
        if (p_ == end_) return fail_eof_object();
        if (*p_ == '}') {
          ++p_;
          break;
        }
        if (*p_ != '"') return fail_key_not_string();
        // The first key and its colon are consumed here, so the next turn starts on the member's
        // value.
        if (!key_and_colon()) return false;
        push(true);
        continue;
    }
    // A value ended: close what ends here, then go on with the next value.
    for (;;) {
      // The value the skip started on is complete. What follows it belongs to the caller and is
      // not looked at.
      if (open == 0) return true;
      skip_space();
      const bool object = in_object;
      if (p_ == end_) return object ? fail_eof_object() : fail_eof_list();
      if (*p_ == ',') {
        ++p_;
        skip_space();
        if (object) {
          if (p_ == end_) return fail_eof_object();
          // Tested before the quote test, so {"a":1,} is reported as a trailing comma and not as a
          // bad key.
          if (*p_ == '}') return fail_trailing_comma();
          if (*p_ != '"') return fail_key_not_string();
          if (!key_and_colon()) return false;
        } else {
          // If the text ends after the comma, nothing is reported here; the peek() of the next
          // turn does that.
          if (p_ != end_ && *p_ == ']') return fail_trailing_comma();
        }
        break;
      }
      if (*p_ == (object ? '}' : ']')) {
        ++p_;
        pop();
        // Closing a container completes a value of the one around it, so the loop looks for a
        // comma or bracket again.
        continue;
      }
      return object ? fail_expected_comma_brace() : fail_expected_comma_bracket();
    }
  }
}

// Called once the fixed number of elements has been read, so a closing bracket is the one thing
// accepted. It gives back the level of depth the array held.
bool TextReader::end_fixed_array(ArrayState&) {
  skip_space();
  if (p_ == end_) return fail_eof_list();
  if (*p_ == ']') {
    ++p_;
    ++depth_left_;
    return true;
  }
  if (*p_ == ',') {
    ++p_;
    skip_space();
    // With two slots, [1,2,] is reported as a trailing comma, while [1,2,3] gets "trailing
    // characters" at the 3.
    if (p_ != end_ && *p_ == ']') return fail_trailing_comma();
  }
  return fail_peeked(ErrorKind::trailing_characters, "trailing characters");
}

// Allows nothing but whitespace up to the end: "1 2" fails at the 2.
bool TextReader::finish() {
  skip_space();
  if (p_ != end_) return fail_peeked(ErrorKind::trailing_characters, "trailing characters");
  return true;
}

// ---- ValueReader ----

bool ValueReader::read_number(Number& out) {
  switch (cur_->type()) {
    case Value::Type::i64:
      out.kind = Number::Kind::i64;
      out.i = *cur_->as_i64();
      return true;
    case Value::Type::u64:
      out.kind = Number::Kind::u64;
      out.u = *cur_->as_u64();
      return true;
    // Callers are expected to have seen a number here; a value with no double form would read as
    // 0.
    default:
      out.kind = Number::Kind::f64;
      out.d = cur_->as_double().value_or(0);
      return true;
  }
}

bool ValueReader::end_fixed_array(ArrayState& st) {
  // Elements left over mean the array is longer than the target. The message gives its full size,
  // not the number left.
  if (st.it != st.end) {
    return fail(ErrorKind::invalid_length,
                "invalid length " + std::to_string(st.size) + ", expected fewer elements in array");
  }
  ++depth_left_;
  return true;
}

// The record counterpart of end_fixed_array: `slots` is how many elements the target takes and
// appears only in the message.
bool ValueReader::end_sequence(ArrayState& st, std::size_t slots) {
  if (st.it != st.end) {
    return fail(ErrorKind::invalid_length, "invalid length " + std::to_string(st.size) + ", expected " +
                                               std::to_string(slots) + " elements in sequence");
  }
  ++depth_left_;
  return true;
}

bool ValueReader::invalid_type(std::string_view expected) {
  return fail(ErrorKind::invalid_type, invalid_type_message(describe_value(*cur_), expected));
}

bool ValueReader::bad_number(const Number& n, std::string_view expected) {
  if (n.kind == Number::Kind::f64) return fail(ErrorKind::invalid_type, invalid_type_message(describe_number(n), expected));
  std::string message = "invalid value: ";
  message += describe_number(n);
  message += ", expected ";
  message += expected;
  return fail(ErrorKind::invalid_value, std::move(message));
}

// Failures from a Value have no text to point into, so unlike TextReader's they carry no position.
bool ValueReader::fail(ErrorKind kind, std::string message) {
  error_ = error_without_position(kind, std::move(message));
  return false;
}

bool ValueReader::fail_recursion() { return fail(ErrorKind::recursion_limit, "recursion limit exceeded"); }

// ---- Values ----

namespace {

// Builds a Value from text. Elements and members wait on shared stacks while their container
// is open and then move once into a vector of exact size, so nothing is regrown per container.
class ValueBuilder {
 public:
  explicit ValueBuilder(TextReader& r) : r_(r) {}

  bool read(Value& out) {
    switch (r_.peek()) {
      case Token::error: return false;
      case Token::null: return r_.read_null();
      case Token::boolean: {
        bool b;
        if (!r_.read_bool(b)) return false;
        out = Value(b);
        return true;
      }
      case Token::number: {
        Number n;
        if (!r_.read_number(n)) return false;
        switch (n.kind) {
          case Number::Kind::i64: out = Value(n.i); break;
          case Number::Kind::u64: out = Value(n.u); break;
          case Number::Kind::f64: out = Value(n.d); break;
        }
        return true;
      }
      case Token::string: {
        std::string_view s;
        if (!r_.read_string(s)) return false;
        out = Value(s);
        return true;
      }
      case Token::array: {
        TextReader::ArrayState st;
        if (!r_.begin_array(st)) return false;
        // Entries below `base` belong to containers still open around this one. In [1,[2,3]] the
        // inner array starts at base 1, moves out 2 and 3, and cuts the stack back to the 1.
        const std::size_t base = values_.size();
        for (;;) {
          bool more;
          if (!r_.next_element(st, more)) return false;
          if (!more) break;
          Value v;
          if (!read(v)) return false;
          values_.push_back(std::move(v));
        }
        // Taken after the loop, because nested reads push onto the same vector and may reallocate
        // it, which would invalidate an earlier iterator.
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(base);
        out = Value(Array(std::make_move_iterator(first), std::make_move_iterator(values_.end())));
        // The elements have been moved from; removing them leaves the stack as the enclosing
        // container had it.
        values_.erase(first, values_.end());
        return true;
      }
      case Token::object: {
        TextReader::ObjectState st;
        if (!r_.begin_object(st)) return false;
        // Same scheme as for arrays, on a stack of its own, since a member needs its key kept
        // beside the value.
        const std::size_t base = members_.size();
        for (;;) {
          bool more;
          std::string_view key;
          if (!r_.next_key(st, more, key)) return false;
          if (!more) break;
          std::string k(key);  // the view may not outlive the value's read
          Value v;
          if (!read(v)) return false;
          members_.emplace_back(std::move(k), std::move(v));
        }
        // The span covers this object's members alone, in the order read. Repeated keys are passed
        // along as they came, so what becomes of them is settled in from_members.
        out = Value(Object::from_members(std::span<Object::Member>(members_.data() + base, members_.size() - base)));
        members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(base), members_.end());
        return true;
      }
    }
    return false;
  }

 private:
  TextReader& r_;
  std::vector<Value> values_;
  std::vector<Object::Member> members_;
};

}  // namespace

bool read_value(TextReader& r, Value& out) {
  // A new builder for each call starts with empty stacks, so what a failed read leaves on them
  // goes away with it.
  ValueBuilder b(r);
  return b.read(out);
}

// The value is already built, so there is nothing to check and this can't fail.
bool read_value(ValueReader& r, Value& out) {
  out = r.current();
  return true;
}

JsonResult<Value> parse(std::string_view text) {
  TextReader r(text);
  Value v;
  // finish() runs only after a successful read, so the error taken is the first one met.
  if (!read_value(r, v) || !r.finish()) return std::unexpected(r.take_error());
  return v;
}

namespace {

// Builds just the members named in `keys` but still passes over all the others, so it reaches the
// end of the text before it succeeds. It serves both parse_members functions, which differ in how
// the reader treats skipped values.
JsonResult<Value> members_of(TextReader& r, std::span<const std::string_view> keys) {
  const Token t = r.peek();
  if (t == Token::error) return std::unexpected(r.take_error());
  // A text that is no object is returned whole, so the caller can see what it got.
  if (t != Token::object) {
    Value v;
    if (!read_value(r, v) || !r.finish()) return std::unexpected(r.take_error());
    return v;
  }
  TextReader::ObjectState st;
  if (!r.begin_object(st)) return std::unexpected(r.take_error());
  // The lengths of the named keys, one bit each (63 for every longer one): most other keys are
  // passed over on their length alone.
  std::uint64_t lengths = 0;
  // Keys of length 4 and 11 set bits 4 and 11; a member name of length 5 is then dismissed without
  // comparing bytes. Long names share bit 63 and are told apart by the full comparison.
  for (std::string_view k : keys) lengths |= std::uint64_t{1} << std::min<std::size_t>(k.size(), 63);
  auto named = [&](std::string_view key) {
    if ((lengths >> std::min<std::size_t>(key.size(), 63) & 1) == 0) return false;
    for (std::string_view k : keys) {
      if (k.size() == key.size() && detail::bytes_equal(k.data(), key.data(), k.size())) return true;
    }
    return false;
  };
  std::vector<Object::Member> kept;
  // Enough when each name occurs once; repeated members are all kept and make the vector grow.
  kept.reserve(keys.size());
  for (;;) {
    bool more;
    std::string_view key;
    if (!r.next_key(st, more, key)) return std::unexpected(r.take_error());
    if (!more) break;
    if (!named(key)) {
      // Unwanted values are checked under the same nesting budget as wanted ones. When the reader
      // was told that its text reads, this just finds their end.
      if (!r.check_value()) return std::unexpected(r.take_error());
      continue;
    }
    std::string k(key);  // the view may not outlive the value's read
    Value v;
    if (!read_value(r, v)) return std::unexpected(r.take_error());
    kept.emplace_back(std::move(k), std::move(v));
  }
  if (!r.finish()) return std::unexpected(r.take_error());
  return Value(Object::from_members(std::move(kept)));
}

}  // namespace

JsonResult<Value> parse_members(std::string_view text, std::span<const std::string_view> keys) {
  TextReader r(text);
  return members_of(r, keys);
}

// The caller must pass text that has already been read without error: values under other keys are
// passed over unchecked, so a mistake inside one could go unreported.
JsonResult<Value> parse_members_of_read_text(std::string_view text, std::span<const std::string_view> keys) {
  TextReader r(text);
  r.trust_as_read();
  return members_of(r, keys);
}

JsonResult<void> check_json_value_list(std::string_view text) {
  TextReader r(text);
  const Token t = r.peek();
  if (t == Token::error) return std::unexpected(r.take_error());
  if (t != Token::array) {
    // Called for the error it records. A malformed scalar reports its syntax error here in place
    // of the wrong type.
    r.invalid_type("a sequence");
    return std::unexpected(r.take_error());
  }
  // The outer array takes its level of the budget as it does when read.
  if (!r.check_value() || !r.finish()) return std::unexpected(r.take_error());
  return {};
}

JsonResult<std::vector<Value>> parse_json_value_list(std::string_view text) {
  std::vector<Value> out;
  auto read = for_each_json_value(text, [&](Value&& element) { out.push_back(std::move(element)); });
  // The elements gathered before the failure are dropped; the caller gets the whole list or the
  // error.
  if (!read) return std::unexpected(std::move(read.error()));
  return out;
}

}  // namespace velto::json
