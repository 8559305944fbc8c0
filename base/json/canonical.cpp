#include "base/json/canonical.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/json/swar.h"
#include "base/json/writer.h"

namespace velto::json {
namespace {
namespace canonical_scan {

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// One or more UTF-8 sequences from p (at a byte from 0x80 on), checked as the reader checks
// them; the byte after them, or null when one is not well formed.
const char* utf8_end(const char* p, const char* end) {
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) return p;
    std::size_t n;
    unsigned char lo, hi;
    if (!swar::utf8_lead(c, n, lo, hi)) return nullptr;
    if (static_cast<std::size_t>(end - p) < n) return nullptr;
    const auto b1 = static_cast<unsigned char>(p[1]);
    if (b1 < lo || b1 > hi) return nullptr;
    for (std::size_t i = 2; i < n; ++i) {
      if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return nullptr;
    }
    p += n;
  }
  return p;
}

int lower_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The string whose opening quote is at p, when its bytes are exactly what the writer writes for
// its value: no escape but \" \\ \b \f \n \r \t and \u00xx (lowercase) for the other control
// characters; everything else, '/' and non-ASCII included, as itself. The byte after the closing
// quote, or null. `escaped` tells whether the contents hold any escape.
// (Inlined where it is called: the scan spends most of its time in its strings and keys.)
[[gnu::always_inline]] inline const char* string_end(const char* p, const char* end, bool& escaped) {
  ++p;
  escaped = false;
  for (;;) {
    p = swar::find_string_stop<true>(p, end);
    if (p == end) return nullptr;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p + 1;
    if (c >= 0x80) {
      p = utf8_end(p, end);
      if (p == nullptr) return nullptr;
      continue;
    }
    if (c != '\\' || end - p < 2) return nullptr;  // a raw control character, or a cut escape
    escaped = true;
    switch (p[1]) {
      case '"':
      case '\\':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': p += 2; continue;
      case 'u': {
        if (end - p < 6 || p[2] != '0' || p[3] != '0' || (p[4] != '0' && p[4] != '1')) return nullptr;
        const int low = lower_hex(p[5]);
        if (low < 0) return nullptr;
        const int ch = (p[4] - '0') * 16 + low;
        if (ch == '\b' || ch == '\f' || ch == '\n' || ch == '\r' || ch == '\t') return nullptr;
        p += 6;
        continue;
      }
      default: return nullptr;
    }
  }
}

// The decoded bytes of a string in the writer's form (see string_end), one at a time: every
// escape of that form stands for a single byte.
struct DecodedBytes {
  const char* p;
  const char* end;
  bool done() const { return p == end; }
  unsigned char next() {
    if (*p != '\\') return static_cast<unsigned char>(*p++);
    const char e = p[1];
    p += 2;
    switch (e) {
      case 'b': return '\b';
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'u': {
        const int v = (p[2] - '0') * 16 + lower_hex(p[3]);
        p += 4;
        return static_cast<unsigned char>(v);
      }
      default: return static_cast<unsigned char>(e);  // '"' or '\\'
    }
  }
};

// (Left uninitialised by default: the canonical scan keeps a frame of these per level it may open.)
struct Key {
  const char* p;  // contents, between the quotes
  std::size_t n;
  bool escaped;
};

// The key whose opening quote should be at p, in the writer's form and followed by its colon: the
// byte after the colon, or null.
[[gnu::always_inline]] inline const char* key_end(const char* p, const char* end, Key& k) {
  if (p == end || *p != '"') return nullptr;
  k.p = p + 1;
  p = string_end(p, end, k.escaped);
  if (p == nullptr || p == end || *p != ':') return nullptr;
  k.n = static_cast<std::size_t>(p - 1 - k.p);
  return p + 1;
}

// Whether key `b` comes strictly after key `a` in the byte order of their decoded values.
bool key_after(const Key& a, const Key& b) {
  if (!a.escaped && !b.escaped) {
    // Keys are short and mostly differ in their first bytes: compared here, not by a call; two keys
    // of eight bytes or more by their first eight at once (as big-endian numbers, whose order is
    // the bytes' order), as many share a prefix ("delivery_", "discount_").
    const std::size_t n = std::min(a.n, b.n);
    std::size_t i = 0;
    if (n >= 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a.p, 8);
      std::memcpy(&y, b.p, 8);
      if (x != y) {
        if constexpr (std::endian::native == std::endian::little) {
          x = __builtin_bswap64(x);
          y = __builtin_bswap64(y);
        }
        return x < y;
      }
      i = 8;
    }
    for (; i < n; ++i) {
      if (a.p[i] != b.p[i]) return static_cast<unsigned char>(a.p[i]) < static_cast<unsigned char>(b.p[i]);
    }
    return a.n < b.n;
  }
  DecodedBytes x{a.p, a.p + a.n};
  DecodedBytes y{b.p, b.p + b.n};
  while (!x.done() && !y.done()) {
    const unsigned char cx = x.next();
    const unsigned char cy = y.next();
    if (cx != cy) return cx < cy;
  }
  return x.done() && !y.done();
}

// The number at p when it reads back as itself: an integer within the 64-bit ranges without a
// sign on zero, or a double whose shortest form is these very bytes. The byte after it, or null.
const char* number_end(const char* p, const char* end) {
  const char* const start = p;
  const bool neg = *p == '-';
  p += neg;
  if (p == end) return nullptr;
  if (*p == '0') {
    ++p;
    if (p < end && is_digit(*p)) return nullptr;
  } else if (is_digit(*p)) {
    while (p < end && is_digit(*p)) ++p;
  } else {
    return nullptr;
  }
  const char* const int_end = p;
  bool integral = true;
  const char* fraction = nullptr;  // its first digit, when there is one
  if (p < end && *p == '.') {
    ++p;
    integral = false;
    if (p == end || !is_digit(*p)) return nullptr;
    fraction = p;
    while (p < end && is_digit(*p)) ++p;
  }
  if (fraction != nullptr && (p == end || (*p != 'e' && *p != 'E')) && p[-1] != '0') {
    // A plain decimal whose fraction ends in a digit other than 0: with at most 15 significant
    // digits it is the one such decimal of its double and so that double's shortest digits, and
    // with its leading digit at a decimal exponent from -4 to 15 the writer lays them out plainly,
    // as here. Nothing to convert; any other form is converted and printed back below.
    const char* const int_begin = start + neg;
    const auto int_digits = static_cast<std::size_t>(int_end - int_begin);
    const auto fraction_digits = static_cast<std::size_t>(p - fraction);
    if (*int_begin != '0') {
      if (int_digits + fraction_digits <= 15) return p;
    } else {
      std::size_t zeros = 0;
      while (fraction[zeros] == '0') ++zeros;  // stops at the last digit, which is not 0
      if (zeros <= 3 && fraction_digits - zeros <= 15) return p;
    }
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    integral = false;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !is_digit(*p)) return nullptr;
    while (p < end && is_digit(*p)) ++p;
  }
  if (integral) {
    const std::size_t digits = static_cast<std::size_t>(p - start) - neg;
    if (neg) {
      // "-0" reads as the integer 0; beyond -2^63 is a double.
      if (start[1] == '0') return nullptr;
      if (digits < 19) return p;
      return digits == 19 && std::memcmp(start + 1, "9223372036854775808", 19) <= 0 ? p : nullptr;
    }
    if (digits < 20) return p;
    return digits == 20 && std::memcmp(start, "18446744073709551615", 20) <= 0 ? p : nullptr;
  }
  double d = 0;
  const auto r = std::from_chars(start, p, d);
  if (r.ec != std::errc() || r.ptr != p || !std::isfinite(d)) return nullptr;
  char buf[kDoubleChars];
  const std::size_t n = format_double(buf, d);
  return n == static_cast<std::size_t>(p - start) && std::memcmp(buf, start, n) == 0 ? p : nullptr;
}

bool literal(const char*& p, const char* end, const char* word, std::size_t n) {
  if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
  p += n;
  return true;
}

}  // namespace canonical_scan
}  // namespace

namespace {

// The scan behind canonical_value_end; `members`, when given, gets the spans of the outermost
// object's members as they are judged.
const char* judge_value(const char* const start, const char* end, int max_open, TopMembers* members) {
  using namespace canonical_scan;
  const char* p = start;
  const auto offset = [start](const char* at) { return static_cast<std::uint32_t>(at - start); };
  if (max_open > kDepthBudget - 1) max_open = kDepthBudget - 1;
  // The open containers (at most max_open), and for each open object the last key it had.
  struct Open {
    bool object;
    char close;  // the byte that closes it
    Key last;
  };
  Open open[kDepthBudget];
  int depth = 0;
  // The outermost object's members, kept here as they are judged (a record has some forty-five)
  // and handed to `members` a block at a time; `tracked` is the depth at which a value ending
  // closes one of them (none when no members are asked for or the value is no object).
  MemberSpan kept[64];
  std::size_t kept_n = 0;
  const int tracked = members != nullptr && start != end && *start == '{' ? 1 : -1;
  const auto keep = [&](const Key& k, const char* value_at) {
    if (kept_n == std::size(kept)) {
      members->insert(members->end(), kept, kept + kept_n);
      kept_n = 0;
    }
    kept[kept_n++] = MemberSpan{offset(k.p), static_cast<std::uint32_t>(k.n), offset(value_at), 0, k.escaped};
  };
  for (;;) {
    // A value at p.
    if (p == end) return nullptr;
    switch (*p) {
      case 'n':
        if (!literal(p, end, "null", 4)) return nullptr;
        break;
      case 't':
        if (!literal(p, end, "true", 4)) return nullptr;
        break;
      case 'f':
        if (!literal(p, end, "false", 5)) return nullptr;
        break;
      case '"': {
        bool escaped;
        p = string_end(p, end, escaped);
        if (p == nullptr) return nullptr;
        break;
      }
      case '[':
        if (depth == max_open) return nullptr;
        ++p;
        if (p < end && *p == ']') {
          ++p;
          break;
        }
        open[depth].object = false;
        open[depth++].close = ']';
        continue;
      case '{': {
        if (depth == max_open) return nullptr;
        ++p;
        if (p < end && *p == '}') {
          ++p;
          break;
        }
        Key k;
        p = key_end(p, end, k);
        if (p == nullptr) return nullptr;
        open[depth].object = true;
        open[depth].close = '}';
        open[depth].last = k;
        if (depth == 0 && members != nullptr) keep(k, p);
        ++depth;
        continue;
      }
      default:
        p = number_end(p, end);
        if (p == nullptr) return nullptr;
        break;
    }
    // A value ended at p: close what closes here, then go on with the next value.
    for (;;) {
      if (depth == 0) {
        if (kept_n != 0) members->insert(members->end(), kept, kept + kept_n);
        return p;
      }
      if (p == end) return nullptr;
      if (depth == tracked) (kept_n != 0 ? kept[kept_n - 1] : members->back()).value_end = offset(p);
      Open& top = open[depth - 1];
      if (*p == top.close) {
        ++p;
        --depth;
        continue;
      }
      if (*p != ',') return nullptr;
      ++p;
      if (top.object) {
        Key k;
        p = key_end(p, end, k);
        if (p == nullptr || !key_after(top.last, k)) return nullptr;
        top.last = k;
        if (depth == 1 && members != nullptr) keep(k, p);
      }
      break;
    }
  }
}

}  // namespace

const char* canonical_value_end(const char* p, const char* end, int max_open) {
  return judge_value(p, end, max_open, nullptr);
}

const char* canonical_value_end(const char* p, const char* end, int max_open, TopMembers& members) {
  members.clear();
  // Room for a record's members at once (a sale has some forty-five), not grown a few at a time.
  if (members.capacity() == 0) members.reserve(64);
  const char* after = judge_value(p, end, max_open, &members);
  if (after == nullptr) members.clear();
  return after;
}

bool is_canonical(std::string_view text) {
  const char* const end = text.data() + text.size();
  return canonical_value_end(text.data(), end, kDepthBudget - 1) == end;
}

namespace canonical_build {

// Writes the canonical text of the reader's next value. Reading is the reader's own (the same
// calls parse makes, so the same text is refused), and only the writing is done here: each
// member of an object is written whole (`"key":value`) as it comes, and when the object closes
// out of key order its members are laid out again in order. A string without escapes is already
// in the writer's form and is copied as it stands.
class Builder {
 public:
  Builder(std::string_view text, std::string& out) : text_(text), r_(text), out_(out) {}

  bool value() {
    switch (r_.peek()) {
      case Token::error: return false;
      case Token::null:
        if (!r_.read_null()) return false;
        out_.append("null", 4);
        return true;
      case Token::boolean: {
        bool b;
        if (!r_.read_bool(b)) return false;
        if (b) out_.append("true", 4);
        else out_.append("false", 5);
        return true;
      }
      case Token::number: {
        Number n;
        if (!r_.read_number(n)) return false;
        number(n);
        return true;
      }
      case Token::string: {
        std::string_view s;
        if (!r_.read_string(s)) return false;
        if (in_text(s)) out_.append(s.data() - 1, s.size() + 2);  // with its quotes
        else append_quoted(out_, s);
        return true;
      }
      case Token::array: return array();
      case Token::object: return object();
    }
    return false;
  }

  bool finish() { return r_.finish(); }

 private:
  struct Member {
    std::uint64_t prefix;
    std::size_t key_at;  // in the text, or in keys_ when the key was unescaped
    std::size_t key_size;
    bool key_in_text;
    std::size_t begin;  // `"key":value` in out_
    std::size_t end;
  };

  // Whether the reader's view lies in the text: a string read without unescaping anything.
  bool in_text(std::string_view s) const {
    return s.data() >= text_.data() && s.data() + s.size() <= text_.data() + text_.size();
  }

  void number(const Number& n) {
    char buf[kDoubleChars];
    char* e = buf;
    switch (n.kind) {
      case Number::Kind::i64: e = std::to_chars(buf, buf + sizeof buf, n.i).ptr; break;
      case Number::Kind::u64: e = std::to_chars(buf, buf + sizeof buf, n.u).ptr; break;
      case Number::Kind::f64:
        if (!std::isfinite(n.d)) {
          out_.append("null", 4);
          return;
        }
        e = buf + format_double(buf, n.d);
        break;
    }
    out_.append(buf, e);
  }

  bool array() {
    TextReader::ArrayState st;
    if (!r_.begin_array(st)) return false;
    out_.push_back('[');
    bool first = true;
    for (;;) {
      bool more;
      if (!r_.next_element(st, more)) return false;
      if (!more) break;
      if (!first) out_.push_back(',');
      first = false;
      if (!value()) return false;
    }
    out_.push_back(']');
    return true;
  }

  std::string_view key(const Member& m) const {
    return std::string_view((m.key_in_text ? text_.data() : keys_.data()) + m.key_at, m.key_size);
  }
  bool less(const Member& a, const Member& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return key(a) < key(b);
  }

  bool object() {
    TextReader::ObjectState st;
    if (!r_.begin_object(st)) return false;
    const std::size_t base = members_.size();
    const std::size_t keys_base = keys_.size();
    const std::size_t open_at = out_.size();
    out_.push_back('{');
    bool in_order = true;
    for (;;) {
      bool more;
      std::string_view k;
      if (!r_.next_key(st, more, k)) return false;
      if (!more) break;
      if (members_.size() > base) out_.push_back(',');
      Member m{swar::key_prefix(k), 0, k.size(), in_text(k), out_.size(), 0};
      if (m.key_in_text) {
        m.key_at = static_cast<std::size_t>(k.data() - text_.data());
        out_.append(k.data() - 1, k.size() + 2);
      } else {
        m.key_at = keys_.size();
        keys_.append(k);  // the view does not outlive the value's read
        append_quoted(out_, k);
      }
      out_.push_back(':');
      if (!value()) return false;
      m.end = out_.size();
      if (members_.size() > base && !less(members_.back(), m)) in_order = false;
      members_.push_back(m);
    }
    if (!in_order) reorder(base, open_at);
    out_.push_back('}');
    members_.resize(base);
    keys_.resize(keys_base);
    return true;
  }

  // Lays the members from `base` out again after the `{` at open_at: in key order, and of a
  // key given more than once only its last member.
  void reorder(std::size_t base, std::size_t open_at) {
    const std::size_t n = members_.size() - base;
    const Member* const ms = members_.data() + base;
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(i);
    auto by_key = [&](std::uint32_t a, std::uint32_t b) { return less(ms[a], ms[b]); };
    if (n <= 32) {
      for (std::size_t i = 1; i < n; ++i) {  // insertion sort: stable, and quick for so few
        const std::uint32_t x = order_[i];
        std::size_t j = i;
        for (; j > 0 && by_key(x, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = x;
      }
    } else {
      std::stable_sort(order_.begin(), order_.end(), by_key);
    }
    laid_.clear();
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
      const Member& m = ms[order_[i]];
      if (i + 1 < n && !by_key(order_[i], order_[i + 1])) continue;  // a later value of the same key follows
      if (!first) laid_.push_back(',');
      first = false;
      laid_.append(out_, m.begin, m.end - m.begin);
    }
    out_.resize(open_at + 1);
    out_.append(laid_);
  }

  std::string_view text_;
  TextReader r_;
  std::string& out_;
  std::vector<Member> members_;  // of every open object, innermost last
  std::string keys_;             // their keys that were unescaped
  std::vector<std::uint32_t> order_;
  std::string laid_;
};

}  // namespace canonical_build

std::optional<std::string> canonicalize(std::string_view text) {
  if (is_canonical(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  canonical_build::Builder b(text, out);
  if (!b.value() || !b.finish()) return std::nullopt;
  return out;
}

std::optional<std::string_view> canonical_form(std::string_view text, std::string& scratch) {
  if (is_canonical(text)) return text;
  auto rewritten = canonicalize(text);
  if (!rewritten) return std::nullopt;
  scratch = std::move(*rewritten);
  return std::string_view(scratch);
}

}  // namespace velto::json
