/*
 * Turns a stream of JSON calls into compact text (Writer) or a Value tree (ValueWriter), and
 * prints whole Values compactly or indented. On the text side, need_comma_ carries the state from
 * one call to the next: a finished value sets it, and a key or an opening bracket clears it. On
 * the tree side, a stack of open containers plays that part, and closing one hands it to its
 * parent. Both rely on the caller to balance begin and end calls and to give a key before each
 * object member.
 */
#include "base/json/writer.h"

#include "base/json/swar.h"

#include "base/json/reader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace velto::json {
namespace {

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out.append("\\\"", 2); return;
    case '\\': out.append("\\\\", 2); return;
    case '\b': out.append("\\b", 2); return;
    case '\f': out.append("\\f", 2); return;
    case '\n': out.append("\\n", 2); return;
    case '\r': out.append("\\r", 2); return;
    case '\t': out.append("\\t", 2); return;
    default: {
      static constexpr char hex[] = "0123456789abcdef";
      char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.append(buf, 6);
    }
  }
}

// `indent` counts levels, not spaces. The caller has already placed the cursor, so a container
// indents only its children and its closing bracket.
void append_pretty(std::string& out, const Value& v, int indent) {
  auto newline = [&](int level) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  if (const Array* a = v.as_array()) {
    if (a->empty()) {
      out.append("[]");
      return;
    }
    out.push_back('[');
    bool first = true;
    for (const Value& e : *a) {
      if (!first) out.push_back(',');
      first = false;
      newline(indent + 1);
      append_pretty(out, e, indent + 1);
    }
    newline(indent);
    out.push_back(']');
    return;
  }
  if (const Object* o = v.as_object()) {
    if (o->empty()) {
      out.append("{}");
      return;
    }
    out.push_back('{');
    bool first = true;
    for (const auto& [k, e] : *o) {
      if (!first) out.push_back(',');
      first = false;
      newline(indent + 1);
      append_quoted(out, k);
      out.append(": ");
      append_pretty(out, e, indent + 1);
    }
    newline(indent);
    out.push_back('}');
    return;
  }
  // Scalars get a fresh Writer, whose need_comma_ starts false, so it adds no comma to those
  // placed above.
  Writer w(out);
  w.value(v);
}

// Appends `s`, quoted, after `comma` (0 or 1 commas) and before `colon` (0 or 1 colons, for a
// key): one block when nothing in it needs escaping.
void append_quoted_after(std::string& out, std::size_t comma, std::string_view s, std::size_t colon = 0) {
  // `s` must not view `out` itself: growing the string may move its buffer and leave these
  // pointers dangling.
  const char* p = s.data();
  const char* end = p + s.size();
  const char* stop = swar::find_string_stop<false>(p, end);
  if (stop == end) {
    // (The size is computed here: this library's resize_and_overwrite may pass the grown
    // capacity instead of the size asked for.)
    const std::size_t at = out.size();
    // The 2 is for the quotes. With comma 1, "ab" and colon 1 this adds 6 bytes, `,"ab":`, with
    // the closing quote at size - 2 and the colon at size - 1.
    const std::size_t size = at + comma + s.size() + 2 + colon;
    out.resize_and_overwrite(size, [&](char* buf, std::size_t) {
      if (comma != 0) buf[at] = ',';
      buf[at + comma] = '"';
      // An empty view may hold a null pointer, which memcpy does not accept even for zero bytes.
      if (!s.empty()) std::memcpy(buf + at + comma + 1, p, s.size());
      buf[size - 1 - colon] = '"';
      if (colon != 0) buf[size - 1] = ':';
      return size;
    });
    return;
  }
  if (comma != 0) out.push_back(',');
  out.push_back('"');
  const char* run = p;
  // Entered only with `stop` on a byte to escape, so the dereference is valid. Each round copies
  // the clean run before that byte, escapes it and searches on from the next; the last run,
  // possibly empty, is appended after the loop.
  for (;;) {
    out.append(run, stop);
    append_escape(out, static_cast<unsigned char>(*stop));
    run = stop + 1;
    stop = swar::find_string_stop<false>(run, end);
    if (stop == end) break;
  }
  out.append(run, end);
  out.push_back('"');
  if (colon != 0) out.push_back(':');
}

}  // namespace

void append_quoted(std::string& out, std::string_view s) { append_quoted_after(out, 0, s); }

// `v` must be finite: the text for infinity or NaN has no exponent part to find below.
std::size_t format_double(char* out, double v) {
  // Shortest round-trip digits from to_chars, laid out as Python's repr does: plain
  // notation for decimal exponents -4..15, scientific otherwise.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  char* o = out;
  auto put = [&](const char* from, std::size_t n) {
    std::memcpy(o, from, n);
    o += n;
  };
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  const char* e = static_cast<const char*>(std::memchr(p, 'e', static_cast<std::size_t>(end - p)));
  int exp = 0;
  // from_chars rejects a leading '+', so it is skipped; a '-' is parsed as part of the number.
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exp);
  // 1e16 leaves here as "1e+16", while 1e15 goes on to become "1000000000000000.0".
  if (exp < -4 || exp >= 16) {
    put(p, static_cast<std::size_t>(end - p));
    return static_cast<std::size_t>(o - out);
  }
  char digits[24];
  int n = 0;
  for (const char* q = p; q < e; ++q) {
    if (*q != '.') digits[n++] = *q;
  }
  // 1.5e-03 has digits "15" and exp -3, so two zeros follow the point: "0.0015".
  if (exp < 0) {
    put("0.", 2);
    std::memset(o, '0', static_cast<std::size_t>(-exp - 1));
    o += -exp - 1;
    put(digits, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(o - out);
  }
  const int int_digits = exp + 1;
  // 1.2e+02 has two digits for three integer places, so one zero pads it to "120.0"; 1.2345e+02
  // splits after three digits into "123.45". Zero comes out as "0.0".
  if (n <= int_digits) {
    put(digits, static_cast<std::size_t>(n));
    std::memset(o, '0', static_cast<std::size_t>(int_digits - n));
    o += int_digits - n;
    put(".0", 2);
  } else {
    put(digits, static_cast<std::size_t>(int_digits));
    *o++ = '.';
    put(digits + int_digits, static_cast<std::size_t>(n - int_digits));
  }
  return static_cast<std::size_t>(o - out);
}

void append_double(std::string& out, double v) {
  char buf[kDoubleChars];
  out.append(buf, format_double(buf, v));
}

namespace {

// Appends the comma (0 or 1) and the digits of `v` in one block.
template <class I>
void append_integer_after(std::string& out, std::size_t comma, I v) {
  const std::size_t at = out.size();
  std::size_t end = at;
  // 24 bytes hold any 64-bit integer, since the longest takes 20 characters; returning `end` trims
  // the unused rest.
  out.resize_and_overwrite(at + comma + 24, [&](char* buf, std::size_t) {
    if (comma != 0) buf[at] = ',';
    char* first = buf + at + comma;
    end = static_cast<std::size_t>(std::to_chars(first, first + 24, v).ptr - buf);
    return end;
  });
}

}  // namespace

void Writer::i64(std::int64_t v) {
  append_integer_after(out_, need_comma_ ? 1 : 0, v);
  need_comma_ = true;
}

void Writer::u64(std::uint64_t v) {
  append_integer_after(out_, need_comma_ ? 1 : 0, v);
  need_comma_ = true;
}

void Writer::f64(double v) {
  separate();
  if (!std::isfinite(v)) {
    out_.append("null", 4);
    return;
  }
  append_double(out_, v);
}

void Writer::string(std::string_view s) {
  append_quoted_after(out_, need_comma_ ? 1 : 0, s);
  need_comma_ = true;
}

void Writer::key(std::string_view k) {
  append_quoted_after(out_, need_comma_ ? 1 : 0, k, 1);
  // The member's value must follow its colon directly, so the next call writes no comma.
  need_comma_ = false;
}

// Recurses once per nesting level, going through the public calls so that commas are handled as
// for any other caller.
void Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::Type::null: null(); return;
    case Value::Type::boolean: boolean(*v.as_bool()); return;
    case Value::Type::i64: i64(*v.as_i64()); return;
    case Value::Type::u64: u64(*v.as_u64()); return;
    case Value::Type::f64: f64(*v.as_double()); return;
    case Value::Type::string: string(*v.as_string()); return;
    case Value::Type::array:
      begin_array();
      for (const Value& e : *v.as_array()) value(e);
      end_array();
      return;
    case Value::Type::object:
      begin_object();
      for (const auto& [k, e] : *v.as_object()) {
        key(k);
        value(e);
      }
      end_object();
      return;
  }
}

void ValueWriter::f64(double v) { put(std::isfinite(v) ? Value(v) : Value()); }

void ValueWriter::begin_object() { stack_.push_back(Frame{Value(Object()), {}}); }
void ValueWriter::begin_array() { stack_.push_back(Frame{Value(Array()), {}}); }

void ValueWriter::end_object() {
  // Move the container out before popping, since the pop destroys its frame. Only then does put()
  // see the parent on top, or an empty stack when this was the outermost container.
  Value done = std::move(stack_.back().container);
  stack_.pop_back();
  put(std::move(done));
}

// The frame already holds an Array or an Object, so closing is the same for both.
void ValueWriter::end_array() { end_object(); }

// Needs an open container. The key waits in its frame, so a nested container built as the value
// cannot overwrite it.
void ValueWriter::key(std::string_view k) { stack_.back().key.assign(k); }

void ValueWriter::raw(std::string_view json) {
  auto v = parse(json);
  put(v ? std::move(*v) : Value());
}

// With nothing open the value becomes the root, replacing any earlier one. Otherwise it joins the
// innermost container, under the pending key if that is an object.
void ValueWriter::put(Value v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    return;
  }
  Frame& top = stack_.back();
  if (Array* a = top.container.as_array()) {
    a->push_back(std::move(v));
  } else {
    top.container.set(std::move(top.key), std::move(v));
    // A moved-from string has an unspecified value, so it is reset before the next member.
    top.key.clear();
  }
}

std::string to_string(const Value& v) {
  std::string out;
  Writer w(out);
  w.value(v);
  return out;
}

std::string to_pretty_string(const Value& v) {
  std::string out;
  append_pretty(out, v, 0);
  return out;
}

}  // namespace velto::json
