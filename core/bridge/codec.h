// The positional codec of bridge calls: arguments in, replies out.
//
// Every value travels without names or tags: little-endian fixed-width numbers, a bool as one
// byte (written 1, read non-zero), text and bytes as an int32 length and the bytes, an optional
// as a presence byte and the value, a list as an int32 count and the items, an enumeration as the
// int32 number the manifest gives it, a record as its fields in wire order.
//
// The Reader is strict because its bytes come from outside the core: a length or count is checked
// against the bytes left before anything is allocated, a negative one is refused, text must be
// well-formed UTF-8 (no overlong forms, no surrogates), and the first failure is kept with its
// cause so the call can be refused with it. Reads after a failure do nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"

namespace velto::bridge {

using Bytes = std::vector<std::uint8_t>;

// True when `text` is well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF).
bool valid_utf8(std::string_view text);

class Writer {
 public:
  Writer() = default;
  explicit Writer(Bytes initial) : out_(std::move(initial)) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  template <class Int>
  void fixed(Int v) {
    static_assert(std::is_integral_v<Int>);
    using U = std::make_unsigned_t<Int>;
    U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(Int); ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void f64(double v) { fixed(std::bit_cast<std::uint64_t>(v)); }
  void raw(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void text(std::string_view s) {
    fixed(static_cast<std::int32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void reserve(std::size_t n) { out_.reserve(n); }

  const Bytes& bytes() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t left() const { return in_.size() - pos_; }
  bool at_end() const { return pos_ == in_.size(); }
  // Records the first failure, named by the context; what the caller reads afterwards is ignored.
  bool fail(std::string cause) {
    if (error_.empty()) error_ = context_.empty() ? std::move(cause) : std::string(context_) + ": " + cause;
    return false;
  }
  // Names the argument being read, for the failure's message.
  void set_context(std::string_view what) { context_ = what; }

  bool u8(std::uint8_t& v) {
    if (!need(1)) return false;
    v = in_[pos_++];
    return true;
  }
  template <class Int>
  bool fixed(Int& v) {
    static_assert(std::is_integral_v<Int>);
    if (!need(sizeof(Int))) return false;
    std::make_unsigned_t<Int> u = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i) u |= static_cast<decltype(u)>(in_[pos_ + i]) << (8 * i);
    pos_ += sizeof(Int);
    v = static_cast<Int>(u);
    return true;
  }
  bool f64(double& v) {
    std::uint64_t bits = 0;
    if (!fixed(bits)) return false;
    v = std::bit_cast<double>(bits);
    return true;
  }
  // A length or count: refused when negative or when it cannot fit in the bytes left, each item
  // taking at least `min_item` bytes.
  bool count(std::int32_t& n, std::size_t min_item, std::string_view what);
  bool text(std::string& s);
  bool bytes(Bytes& b);

 private:
  bool need(std::size_t n);

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::string error_;
  std::string_view context_;
};

// --- the wire forms of the plain types; records and enumerations add overloads (gen/) ---

inline void put(Writer& w, bool v) { w.u8(v ? 1 : 0); }
inline void put(Writer& w, std::uint16_t v) { w.fixed(v); }
inline void put(Writer& w, std::int32_t v) { w.fixed(v); }
inline void put(Writer& w, std::uint32_t v) { w.fixed(v); }
inline void put(Writer& w, std::int64_t v) { w.fixed(v); }
inline void put(Writer& w, std::uint64_t v) { w.fixed(v); }
inline void put(Writer& w, double v) { w.f64(v); }
inline void put(Writer& w, const std::string& v) { w.text(v); }
// A literal would otherwise become a bool.
void put(Writer& w, const char* v) = delete;
inline void put(Writer& w, const Bytes& v) {
  w.fixed(static_cast<std::int32_t>(v.size()));
  w.raw(v);
}
template <class T>
void put(Writer& w, const std::optional<T>& v) {
  w.u8(v ? 1 : 0);
  if (v) put(w, *v);
}
// A pair travels as its two values in order (a split leg: method id and amount).
template <class A, class B>
void put(Writer& w, const std::pair<A, B>& v) {
  put(w, v.first);
  put(w, v.second);
}
template <class T>
void put(Writer& w, const std::vector<T>& v) {
  w.fixed(static_cast<std::int32_t>(v.size()));
  for (const T& item : v) put(w, item);
}

inline bool get(Reader& r, bool& v) {
  std::uint8_t b = 0;
  if (!r.u8(b)) return false;
  v = b != 0;
  return true;
}
inline bool get(Reader& r, std::uint16_t& v) { return r.fixed(v); }
inline bool get(Reader& r, std::int32_t& v) { return r.fixed(v); }
inline bool get(Reader& r, std::uint32_t& v) { return r.fixed(v); }
inline bool get(Reader& r, std::int64_t& v) { return r.fixed(v); }
inline bool get(Reader& r, std::uint64_t& v) { return r.fixed(v); }
inline bool get(Reader& r, double& v) { return r.f64(v); }
inline bool get(Reader& r, std::string& v) { return r.text(v); }
inline bool get(Reader& r, Bytes& v) { return r.bytes(v); }
template <class T>
bool get(Reader& r, std::optional<T>& v) {
  std::uint8_t present = 0;
  if (!r.u8(present)) return false;
  if (present == 0) {
    v.reset();
    return true;
  }
  T value{};
  if (!get(r, value)) return false;
  v = std::move(value);
  return true;
}
template <class A, class B>
bool get(Reader& r, std::pair<A, B>& v) {
  return get(r, v.first) && get(r, v.second);
}
template <class T>
bool get(Reader& r, std::vector<T>& v) {
  std::int32_t n = 0;
  if (!r.count(n, 1, "list")) return false;
  v.clear();
  v.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    T item{};
    if (!get(r, item)) return false;
    v.push_back(std::move(item));
  }
  return true;
}

// The generated codecs' check that a record's wire fields are all its members: the count of its
// JSON field table where it has one, else the size of a struct of the listed members.
template <class T>
constexpr bool lists_every_member(std::size_t listed, std::size_t mirror_size) {
  if constexpr (requires { T::json_fields(); }) {
    return std::tuple_size_v<decltype(T::json_fields())> == listed;
  } else {
    return sizeof(T) == mirror_size;
  }
}

// The error union: tag 0 offline, 1 unauthenticated, 2 forbidden (resource, action), 3 validation
// (field, detail), 4 server (status as uint16, code, detail; an absent code as ""), 5 transient,
// 6 internal; each other variant carries its detail.
void put(Writer& w, const VeltoError& e);
bool get(Reader& r, VeltoError& e);

// --- replies: the first byte says what follows ---
inline constexpr std::uint8_t kReplyOk = 0;
inline constexpr std::uint8_t kReplyFailure = 1;
inline constexpr std::uint8_t kReplyEnd = 2;
inline constexpr std::uint8_t kReplyRefused = 3;

// The call-boundary failure: 3 and the message as text. Never throws (a reply that cannot be
// built degrades to the bare byte 3).
Bytes refused_reply(std::string_view message) noexcept;

template <class T>
Bytes ok_reply(const T& value) {
  Writer w;
  w.u8(kReplyOk);
  put(w, value);
  return w.take();
}
inline Bytes ok_reply() { return Bytes{kReplyOk}; }
inline Bytes failure_reply(const VeltoError& e) {
  Writer w;
  w.u8(kReplyFailure);
  put(w, e);
  return w.take();
}
template <class T>
Bytes result_reply(const Result<T>& r) {
  if (!r) return failure_reply(r.error());
  if constexpr (std::is_void_v<T>) {
    return ok_reply();
  } else {
    return ok_reply(*r);
  }
}

}  // namespace velto::bridge
