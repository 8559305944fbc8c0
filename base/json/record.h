// Typed reading and writing: field tables for records, and the codecs of field types.
//
// A record declares its table once, inside the struct:
//
//   struct PaymentLeg {
//     std::string method;
//     std::int32_t amount = 0;
//     std::optional<std::string> reference;
//     static constexpr std::string_view json_name = "PaymentLeg";
//     template <class = void>
//     static constexpr auto json_fields() {
//       using R = PaymentLeg;
//       return std::make_tuple(VELTO_FIELD(method), VELTO_FIELD(amount),
//                              json::field<&R::reference>("ref"));
//     }
//   };
//
// The table is a template (of no use but its own) so that it is built only where it is used: a
// record's codec, or a check of its table. A plain member function's body is compiled in every
// file that includes the record's header, and a table of many fields is a tuple of as many field
// types, so each such header cost seconds to include. For the same reason the checks of a table
// that the format fixes,
//
//   static_assert(json::field_count<PaymentLeg>() == 3);
//
// stand in a source file of the record's library (the cloud records' in the one that defines their
// codecs, VELTO_JSON_CODEC below), not in its header.
//
// The tuple's order is the declaration order: positional form, missing-field checks and
// written keys follow it. Presence is deduced from the member type (T: required,
// std::optional<T>: optional, Maybe<T>: tristate, Value: required with null held) unless
// given as field<&R::x>("x", Presence::...). Emit is deduced from presence unless set with
// .emit(Emit::...); date-time fields write "Z" for a zero offset unless .utc(plus_zero).
// .alias("old_key") lets an object give the field under a second key: by default both keys are
// one (both given is the duplicate of the field); with AliasRule::own_key_wins the second key is
// an older name, read only when the field's own key is absent.
//
// A record reads from an object (unknown keys skipped, a known key twice fails at once,
// required keys checked at `}` in declaration order) or from an array of its values in
// declaration order. Every failure ends the whole read with one Error; nothing partial is
// returned. A record written to a Writer made with KeyOrder::byte writes its keys in byte order
// (nested records too); otherwise in declaration order. A record whose array form is a bare
// sequence of slots says `static constexpr bool json_sequence = true;`: an array longer than its
// table, read from a parsed value, fails with "invalid length L, expected N elements in sequence"
// rather than "... expected fewer elements in array". A record that has no array form says
// `static constexpr bool json_object_only = true;`: an array is then a value of the wrong type.
//
// A value that is one of several records told apart by shape alone (no tag says which) is an
// untagged choice: a struct with a std::variant member named by `json_untagged`,
//
//   struct ImageRef {
//     std::variant<Pending, Ready> shape;
//     static constexpr std::string_view json_name = "ImageRef";
//     static constexpr auto json_untagged = &ImageRef::shape;
//   };
//
// It reads the whole value and tries it as each alternative in order; the first that reads is
// taken, else "data did not match any variant of untagged enum ImageRef" (the alternatives' own
// failures dropped). It writes the held one. Codec<T> reads and writes one type over any source
// (TextReader, ValueReader) and any writer (Writer, ValueWriter); specialise it for your type:
//
//   template <> struct json::Codec<Money> {
//     template <class Src> static bool read(Src& s, Money& out);   // target is fresh
//     template <class W> static void write(W& w, const Money& v);
//   };
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/error.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::json {

enum class Presence : std::uint8_t {
  required,           // key present, null refused (a Value member holds null)
  required_nullable,  // key present, null gives none (std::optional member)
  optional,           // absent and null both give none (std::optional member)
  tristate,           // absent, null and a value kept apart (Maybe member)
  defaulted,          // absent keeps the member's default; a present value reads as the type says
};

// What a second accepted key of a field (Field::alias) means when the object holds both keys.
enum class AliasRule : std::uint8_t {
  same_key,      // both keys are one: giving both, or either twice, is the field's duplicate
  own_key_wins,  // an older name: read only when the field's own key is absent; else dropped unread
};

enum class Emit : std::uint8_t {
  always,          // key and value always written (none as null)
  when_set,        // left out when none (or absent, or null)
  tristate,        // left out when absent, null when null
  null_when_none,  // always written, null when none
  when_not_default,  // left out while the member equals its type's default value (0, empty)
};

// A value that may be absent (key not given), null (given as null) or given.
template <class T>
class Maybe {
 public:
  Maybe() = default;
  Maybe(T v) : value_(std::move(v)) {}
  static Maybe absent() { return Maybe(); }
  static Maybe null() {
    Maybe m;
    m.null_ = true;
    return m;
  }

  bool is_absent() const { return !value_ && !null_; }
  bool is_null() const { return !value_ && null_; }
  bool has_value() const { return value_.has_value(); }
  // Only when has_value().
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  T& emplace() {
    null_ = false;
    return value_.emplace();
  }

  bool operator==(const Maybe&) const = default;

 private:
  std::optional<T> value_;
  bool null_ = false;
};

// Words of an enumeration whose values run 0, 1, 2, ... Specialise:
//   template <> struct json::EnumWords<Kind> {
//     static constexpr std::array<std::string_view, 2> words{"dine_in", "takeaway"};
//   };
template <class E>
struct EnumWords;

template <class E>
concept WordEnum = std::is_enum_v<E> && requires { EnumWords<E>::words; };

template <WordEnum E>
constexpr std::string_view enum_word(E e) {
  const auto i = static_cast<std::size_t>(std::to_underlying(e));
  constexpr const auto& words = EnumWords<E>::words;
  return i < words.size() ? words[i] : std::string_view();
}

template <WordEnum E>
constexpr std::optional<E> enum_from_word(std::string_view word) {
  constexpr const auto& words = EnumWords<E>::words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class T>
concept Record = requires {
  T::json_fields();
  { T::json_name } -> std::convertible_to<std::string_view>;
};

template <class T>
concept UntaggedChoice = requires(const T& t) {
  { T::json_name } -> std::convertible_to<std::string_view>;
  t.*(T::json_untagged);
};

namespace detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_maybe = false;
template <class T>
inline constexpr bool is_maybe<Maybe<T>> = true;

template <class T>
constexpr Presence presence_of() {
  if constexpr (is_optional<T>) return Presence::optional;
  else if constexpr (is_maybe<T>) return Presence::tristate;
  else return Presence::required;
}

constexpr Emit emit_of(Presence p) {
  switch (p) {
    case Presence::required_nullable: return Emit::null_when_none;
    case Presence::optional: return Emit::when_set;
    case Presence::tristate: return Emit::tristate;
    default: return Emit::always;
  }
}

template <class T>
bool is_set(const T& v) {
  if constexpr (is_optional<T> || is_maybe<T>) return v.has_value();
  else if constexpr (std::is_same_v<T, Value>) return !v.is_null();
  else return true;
}

template <class T>
bool is_absent(const T& v) {
  if constexpr (is_optional<T>) return !v.has_value();
  else if constexpr (is_maybe<T>) return v.is_absent();
  else return false;
}

}  // namespace detail

// One entry of a field table. Build with field<&R::member>("key").
template <auto Member>
struct Field {
  using Class = typename detail::MemberOf<decltype(Member)>::Class;
  using Type = typename detail::MemberOf<decltype(Member)>::Type;
  static constexpr auto member = Member;

  std::string_view name;
  Presence presence;
  Emit emit_mode;
  UtcStyle utc_style = UtcStyle::z;
  std::string_view alias_name;  // empty: the field has one key
  AliasRule alias_rule = AliasRule::same_key;

  constexpr Field(std::string_view n, Presence p) : name(n), presence(p), emit_mode(detail::emit_of(p)) {}
  constexpr Field emit(Emit e) const {
    Field f = *this;
    f.emit_mode = e;
    return f;
  }
  // A second key that objects may give the field under (the object form only; writers use the
  // field's own key). Errors name the field's own key.
  constexpr Field alias(std::string_view key, AliasRule rule = AliasRule::same_key) const {
    Field f = *this;
    f.alias_name = key;
    f.alias_rule = rule;
    return f;
  }
  constexpr Field utc(UtcStyle u) const {
    Field f = *this;
    f.utc_style = u;
    return f;
  }
};

template <auto Member>
constexpr Field<Member> field(std::string_view name) {
  return Field<Member>(name, detail::presence_of<typename Field<Member>::Type>());
}
template <auto Member>
constexpr Field<Member> field(std::string_view name, Presence presence) {
  return Field<Member>(name, presence);
}

// The field whose key is the member's own name, written once: VELTO_FIELD(reference) is
// field<&R::reference>("reference"), and VELTO_FIELD(reference, Presence::tristate) passes the
// presence on. `R` must name the record in the table's scope (`using R = PaymentLeg;`). A key
// that differs from its member's name is declared with field<&R::member>("key").
#define VELTO_FIELD(member, ...) ::velto::json::field<&R::member>(#member __VA_OPT__(, ) __VA_ARGS__)

// Compile-time facts of a record's table, for the static_asserts of records whose format
// fixes them: the number of fields, and whether the keys run in byte order (written objects
// whose keys must come out sorted declare them sorted).
template <class R>
constexpr std::size_t field_count() {
  return std::tuple_size_v<decltype(R::json_fields())>;
}

template <class R>
constexpr bool keys_in_byte_order() {
  constexpr auto fields = R::json_fields();
  return std::apply(
      [](const auto&... f) {
        std::string_view names[] = {std::string_view(), f.name...};
        for (std::size_t i = 2; i < sizeof...(f) + 1; ++i) {
          if (!(names[i - 1] < names[i])) return false;
        }
        return true;
      },
      fields);
}

// ---- codecs of the field types ----

template <class T>
struct Codec;

template <>
struct Codec<bool> {
  template <class Src>
  static bool read(Src& s, bool& out) {
    const Token t = s.peek();
    if (t == Token::boolean) [[likely]] return s.read_bool(out);
    if (t != Token::error) s.invalid_type("a boolean");
    return false;
  }
  template <class W>
  static void write(W& w, bool v) {
    w.boolean(v);
  }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Codec<I> {
  static constexpr std::string_view name = [] {
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
      case 1: return s ? std::string_view("i8") : std::string_view("u8");
      case 2: return s ? std::string_view("i16") : std::string_view("u16");
      case 4: return s ? std::string_view("i32") : std::string_view("u32");
      default: return s ? std::string_view("i64") : std::string_view("u64");
    }
  }();

  template <class Src>
  static bool read(Src& s, I& out) {
    const Token t = s.peek();
    if (t != Token::number) [[unlikely]] {
      if (t != Token::error) s.invalid_type(name);
      return false;
    }
    Number n;
    if (!s.read_number(n)) return false;
    if (fits(n, out)) [[likely]] return true;
    return s.bad_number(n, name);
  }
  // Whether `n` is an integer within I's range; if so, stores it.
  static bool fits(const Number& n, I& out) {
    if (n.kind == Number::Kind::u64) {
      if (n.u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) [[likely]] {
        out = static_cast<I>(n.u);
        return true;
      }
    } else if constexpr (std::is_signed_v<I>) {
      if (n.kind == Number::Kind::i64 && n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
        out = static_cast<I>(n.i);
        return true;
      }
    }
    return false;
  }
  template <class W>
  static void write(W& w, I v) {
    if constexpr (std::is_signed_v<I>) w.i64(v);
    else w.u64(v);
  }
};

template <>
struct Codec<double> {
  template <class Src>
  static bool read(Src& s, double& out) {
    const Token t = s.peek();
    if (t != Token::number) [[unlikely]] {
      if (t != Token::error) s.invalid_type("f64");
      return false;
    }
    Number n;
    if (!s.read_number(n)) return false;
    switch (n.kind) {
      case Number::Kind::i64: out = static_cast<double>(n.i); break;
      case Number::Kind::u64: out = static_cast<double>(n.u); break;
      case Number::Kind::f64: out = n.d; break;
    }
    return true;
  }
  template <class W>
  static void write(W& w, double v) {
    w.f64(v);
  }
};

template <>
struct Codec<std::string> {
  template <class Src>
  static bool read(Src& s, std::string& out) {
    const Token t = s.peek();
    if (t != Token::string) [[unlikely]] {
      if (t != Token::error) s.invalid_type("a string");
      return false;
    }
    std::string_view v;
    if (!s.read_string(v)) return false;
    out.assign(v);
    return true;
  }
  template <class W>
  static void write(W& w, const std::string& v) {
    w.string(v);
  }
};

namespace detail {
struct HexTable {
  std::uint8_t v[256];
  constexpr HexTable() : v{} {
    for (auto& x : v) x = 0xFF;
    for (int c = 0; c < 10; ++c) v['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
      v['a' + c] = static_cast<std::uint8_t>(10 + c);
      v['A' + c] = static_cast<std::uint8_t>(10 + c);
    }
  }
};
inline constexpr HexTable kHex{};

// The hyphenated 36-character form, which is what peers send; every other form and every
// failure goes through Uuid::parse, which also gives the reason.
inline bool parse_uuid_hyphenated(std::string_view s, Uuid& out) {
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  static constexpr std::uint8_t pos[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  unsigned bad = 0;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t hi = kHex.v[static_cast<unsigned char>(s[pos[i]])];
    const std::uint8_t lo = kHex.v[static_cast<unsigned char>(s[pos[i] + 1])];
    bad |= hi | lo;
    out.bytes[i] = static_cast<std::uint8_t>((hi << 4) | (lo & 0x0F));
  }
  return bad < 0x10;
}
}  // namespace detail

template <>
struct Codec<Uuid> {
  template <class Src>
  static bool read(Src& s, Uuid& out) {
    const Token t = s.peek();
    if (t != Token::string) [[unlikely]] {
      if (t != Token::error) s.invalid_type("a formatted UUID string");
      return false;
    }
    std::string_view v;
    if (!s.read_string(v)) return false;
    if (detail::parse_uuid_hyphenated(v, out)) [[likely]] return true;
    auto u = Uuid::parse(v);
    if (!u) [[unlikely]] return s.fail(ErrorKind::custom, "UUID parsing failed: " + u.error());
    out = *u;
    return true;
  }
  template <class W>
  static void write(W& w, const Uuid& v) {
    w.string_with([&](std::string& out) { v.append_to(out); });
  }
};

template <>
struct Codec<DateTime> {
  template <class Src>
  static bool read(Src& s, DateTime& out) {
    const Token t = s.peek();
    if (t != Token::string) [[unlikely]] {
      if (t != Token::error) s.invalid_type("an RFC 3339 formatted date and time string");
      return false;
    }
    std::string_view v;
    if (!s.read_string(v)) return false;
    auto d = DateTime::parse_rfc3339(v);
    if (!d) [[unlikely]] return s.fail(ErrorKind::custom, "invalid date-time: " + d.error());
    out = *d;
    return true;
  }
  template <class W>
  static void write(W& w, const DateTime& v) {
    const UtcStyle utc = w.utc_style();
    w.string_with([&](std::string& out) { v.append_rfc3339(out, utc); });
  }
};

// Any JSON value, kept as received (null included).
template <>
struct Codec<Value> {
  template <class Src>
  static bool read(Src& s, Value& out) {
    return read_value(s, out);
  }
  template <class W>
  static void write(W& w, const Value& v) {
    w.value(v);
  }
};

template <class T>
struct Codec<std::optional<T>> {
  template <class Src>
  static bool read(Src& s, std::optional<T>& out) {
    const Token t = s.peek();
    if (t == Token::null) return s.read_null();
    if (t == Token::error) return false;
    return Codec<T>::read(s, out.emplace());
  }
  template <class W>
  static void write(W& w, const std::optional<T>& v) {
    if (v) Codec<T>::write(w, *v);
    else w.null();
  }
};

template <class T>
struct Codec<Maybe<T>> {
  template <class Src>
  static bool read(Src& s, Maybe<T>& out) {
    const Token t = s.peek();
    if (t == Token::null) {
      out = Maybe<T>::null();
      return s.read_null();
    }
    if (t == Token::error) return false;
    return Codec<T>::read(s, out.emplace());
  }
  template <class W>
  static void write(W& w, const Maybe<T>& v) {
    if (v.has_value()) Codec<T>::write(w, v.value());
    else w.null();
  }
};

template <class T>
struct Codec<std::vector<T>> {
  template <class Src>
  static bool read(Src& s, std::vector<T>& out) {
    const Token t = s.peek();
    if (t != Token::array) [[unlikely]] {
      if (t != Token::error) s.invalid_type("a sequence");
      return false;
    }
    typename Src::ArrayState st;
    if (!s.begin_array(st)) return false;
    for (;;) {
      bool more;
      if (!s.next_element(st, more)) return false;
      if (!more) return true;
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (!Codec<bool>::read(s, b)) return false;
        out.push_back(b);
      } else {
        if (!Codec<T>::read(s, out.emplace_back())) return false;
      }
    }
  }
  template <class W>
  static void write(W& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
};

namespace detail {
template <class K>
inline constexpr bool is_map_key = std::is_same_v<K, std::string> || (std::is_integral_v<K> && !std::is_same_v<K, bool>);
}  // namespace detail

// A map from an object's keys to values. Keys are text (std::string) or integers written in
// quotes ({"12": ..., "3": ...}), kept in ascending numeric order. An integer key must start with
// a digit or a minus sign and hold one JSON integer within the key type's width and nothing else:
// otherwise "invalid value: expected key to be a number in quotes", or the integer's own
// invalid-value / invalid-type failure ("invalid value: integer `70000`, expected u16"). A
// repeated key keeps its last value. Written with the keys as given, integers in decimal.
template <class K, class T>
  requires detail::is_map_key<K>
struct Codec<std::map<K, T>> {
  template <class Src>
  static bool read(Src& s, std::map<K, T>& out) {
    const Token t = s.peek();
    if (t != Token::object) [[unlikely]] {
      if (t != Token::error) s.invalid_type("a map");
      return false;
    }
    typename Src::ObjectState st;
    if (!s.begin_object(st)) return false;
    for (;;) {
      bool more;
      std::string_view key;
      if (!s.next_key(st, more, key)) return false;
      if (!more) return true;
      K k{};  // taken before the value is read: the key's view may not outlive that read
      if (!read_key(s, key, k)) return false;
      T v{};
      if (!Codec<T>::read(s, v)) return false;
      out.insert_or_assign(std::move(k), std::move(v));
    }
  }
  template <class W>
  static void write(W& w, const std::map<K, T>& v) {
    w.begin_object();
    for (const auto& [k, e] : v) {
      if constexpr (std::is_same_v<K, std::string>) w.key(k);
      else w.key(std::to_string(k));
      Codec<T>::write(w, e);
    }
    w.end_object();
  }

 private:
  template <class Src>
  static bool read_key(Src& s, std::string_view key, K& out) {
    if constexpr (std::is_same_v<K, std::string>) {
      out.assign(key);
      return true;
    } else {
      if (key.empty() || (key.front() != '-' && !detail::is_digit(key.front())) || detail::is_space(key.back())) {
        return not_a_number(s);
      }
      // The key's text read as a number: the same grammar and classes as a number in the document.
      TextReader number_text(key);
      Number n;
      if (!number_text.read_number(n) || !number_text.finish()) return not_a_number(s);
      if (Codec<K>::fits(n, out)) return true;
      return s.bad_number(n, Codec<K>::name);
    }
  }
  template <class Src>
  [[gnu::cold]] static bool not_a_number(Src& s) {
    return s.fail(ErrorKind::invalid_value, "invalid value: expected key to be a number in quotes");
  }
};

template <class E>
struct EnumCodec {
  static constexpr const auto& words = EnumWords<E>::words;

  template <class Src>
  static bool read(Src& s, E& out) {
    const Token t = s.peek();
    std::string_view word;
    if (t == Token::string) {
      if (!s.read_string(word)) return false;
      return match(s, word, out);
    }
    if (t == Token::object) {
      // {"word": null} stands for the word.
      typename Src::ObjectState st;
      if (!s.begin_object(st)) return false;
      // next_key sets `more` whenever it succeeds; its failures, out of line, answer false, which
      // GCC cannot see at -O2 (a false -Wmaybe-uninitialized): the value is never read unset.
      bool more = false;
      if (!s.next_key(st, more, word)) return false;
      if (!more) return s.fail(ErrorKind::invalid_value, "invalid value: map, expected map with a single key");
      if (!match(s, word, out)) return false;
      const Token v = s.peek();
      if (v != Token::null) {
        if (v != Token::error) s.invalid_type("unit");
        return false;
      }
      if (!s.read_null()) return false;
      if (!s.next_key(st, more, word)) return false;
      if (more) return s.fail(ErrorKind::invalid_value, "invalid value: map, expected map with a single key");
      return true;
    }
    if (t != Token::error) s.invalid_type("string or map");
    return false;
  }
  template <class W>
  static void write(W& w, E v) {
    const std::string_view word = enum_word(v);
    if (word.empty()) w.null();
    else w.string(word);
  }

 private:
  template <class Src>
  static bool match(Src& s, std::string_view word, E& out) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] == word) {
        out = static_cast<E>(i);
        return true;
      }
    }
    return s.fail(ErrorKind::unknown_variant, unknown_variant_message(word, words));
  }
};

// ---- records ----

namespace detail {

template <class T>
struct RecordTable {
  using Fields = std::remove_const_t<decltype(T::json_fields())>;
  static constexpr Fields fields = T::json_fields();
  static constexpr std::size_t size = std::tuple_size_v<Fields>;
  template <std::size_t I>
  using FieldAt = std::tuple_element_t<I, Fields>;

  static constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, size>{std::get<I>(fields).name...};
  }(std::make_index_sequence<size>{});
  static constexpr auto presences = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Presence, size>{std::get<I>(fields).presence...};
  }(std::make_index_sequence<size>{});
  static constexpr auto emits = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Emit, size>{std::get<I>(fields).emit_mode...};
  }(std::make_index_sequence<size>{});
  static constexpr auto utcs = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<UtcStyle, size>{std::get<I>(fields).utc_style...};
  }(std::make_index_sequence<size>{});

  // Each field's key as the writer puts it after another member, `,"key":` (key_token).
  static constexpr std::size_t token_capacity = [] {
    std::size_t longest = 0;
    for (std::string_view n : names) longest = std::max(longest, n.size());
    return longest + 4;
  }();
  static constexpr auto key_tokens = [] {
    std::array<std::array<char, token_capacity>, size> out{};
    for (std::size_t i = 0; i < size; ++i) {
      std::size_t k = 0;
      out[i][k++] = ',';
      out[i][k++] = '"';
      for (char c : names[i]) out[i][k++] = c;
      out[i][k++] = '"';
      out[i][k++] = ':';
    }
    return out;
  }();
  static constexpr std::string_view key_token(std::size_t i) {
    return std::string_view(key_tokens[i].data(), names[i].size() + 4);
  }

  static constexpr auto alias_names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, size>{std::get<I>(fields).alias_name...};
  }(std::make_index_sequence<size>{});
  static constexpr auto alias_rules = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<AliasRule, size>{std::get<I>(fields).alias_rule...};
  }(std::make_index_sequence<size>{});
  static constexpr std::size_t alias_count = [] {
    std::size_t n = 0;
    for (std::string_view a : alias_names) n += !a.empty();
    return n;
  }();

  // Every accepted key, in byte order, for the binary search: slot i < size is field i's own
  // key, slot size + i its alias.
  static constexpr std::size_t key_count = size + alias_count;
  static constexpr std::string_view key_text(std::size_t slot) {
    return slot < size ? names[slot] : alias_names[slot - size];
  }
  static constexpr auto sorted = [] {
    std::array<std::uint16_t, key_count> idx{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) idx[n++] = static_cast<std::uint16_t>(i);
    for (std::size_t i = 0; i < size; ++i) {
      if (!alias_names[i].empty()) idx[n++] = static_cast<std::uint16_t>(size + i);
    }
    std::sort(idx.begin(), idx.end(), [](std::uint16_t a, std::uint16_t b) { return key_text(a) < key_text(b); });
    return idx;
  }();

  // The fields in byte order of their own keys: the written order of KeyOrder::byte.
  static constexpr auto sorted_fields = [] {
    std::array<std::uint16_t, size> idx{};
    for (std::size_t i = 0; i < size; ++i) idx[i] = static_cast<std::uint16_t>(i);
    std::sort(idx.begin(), idx.end(), [](std::uint16_t a, std::uint16_t b) { return names[a] < names[b]; });
    return idx;
  }();

  static constexpr std::size_t required_count = [] {
    std::size_t n = 0;
    for (Presence p : presences) n += p == Presence::required || p == Presence::required_nullable;
    return n;
  }();
  static constexpr auto required = [] {
    std::array<std::uint16_t, required_count> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (presences[i] == Presence::required || presences[i] == Presence::required_nullable) {
        out[n++] = static_cast<std::uint16_t>(i);
      }
    }
    return out;
  }();

  static constexpr bool names_unique = [] {
    for (std::size_t i = 1; i < key_count; ++i) {
      if (key_text(sorted[i - 1]) == key_text(sorted[i])) return false;
    }
    return true;
  }();
  static constexpr bool names_plain = [] {
    for (std::size_t k = 0; k < key_count; ++k) {
      for (char c : key_text(sorted[k])) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
      }
    }
    return true;
  }();
  template <class M>
  static constexpr bool presence_fits(Presence p) {
    switch (p) {
      case Presence::required: return !is_optional<M> && !is_maybe<M>;
      case Presence::required_nullable:
      case Presence::optional: return is_optional<M>;
      case Presence::tristate: return is_maybe<M>;
      case Presence::defaulted: return true;
    }
    return false;
  }
  static constexpr bool presences_fit = []<std::size_t... I>(std::index_sequence<I...>) {
    return (presence_fits<typename FieldAt<I>::Type>(presences[I]) && ...);
  }(std::make_index_sequence<size>{});
  static constexpr bool members_belong = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_base_of_v<typename FieldAt<I>::Class, T> && ...);
  }(std::make_index_sequence<size>{});

  static_assert(size < 65536, "too many fields");
  static_assert(names_unique, "two fields of the record share a key (or an alias)");
  static_assert(names_plain, "field keys must need no escaping");
  static_assert(presences_fit,
                "presence does not fit the member type: optional and required_nullable need std::optional, "
                "tristate needs json::Maybe, required needs neither");
  static_assert(members_belong, "a field names a member of another struct");

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The key's slot (see `sorted`), or npos.
  static std::size_t find(std::string_view key) {
    std::size_t lo = 0, hi = key_count;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      const int c = key_text(sorted[mid]).compare(key);
      if (c == 0) return sorted[mid];
      if (c < 0) lo = mid + 1;
      else hi = mid;
    }
    return npos;
  }
};

}  // namespace detail

// The key matcher of a record: the position of `key` in R's field table (its declaration order,
// as the array form and the writer use it), or field_count<R>() for a key R does not have.
// Keys match byte for byte, case included.
template <Record R>
std::size_t field_index(std::string_view key) {
  using Table = detail::RecordTable<R>;
  const std::size_t slot = Table::find(key);
  if (slot == Table::npos) return field_count<R>();
  return slot < Table::size ? slot : slot - Table::size;  // an alias names its field
}

template <class T>
struct RecordCodec {
  using Table = detail::RecordTable<T>;
  static constexpr std::size_t N = Table::size;

  template <class Src>
  static bool read(Src& s, T& out) {
    switch (s.peek()) {
      case Token::object: return read_object(s, out);
      case Token::array:
        if constexpr (requires { T::json_object_only; }) {
          if constexpr (T::json_object_only) return s.invalid_type("struct " + std::string(T::json_name));
        }
        return read_array(s, out);
      case Token::error: return false;
      default: return s.invalid_type("struct " + std::string(T::json_name));
    }
  }

  template <class W>
  static void write(W& w, const T& v) {
    w.begin_object();
    if (w.key_order() == KeyOrder::byte) {
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (write_field<Table::sorted_fields[I]>(w, v), ...);
      }(std::make_index_sequence<N>{});
    } else {
      [&]<std::size_t... I>(std::index_sequence<I...>) { (write_field<I>(w, v), ...); }(std::make_index_sequence<N>{});
    }
    w.end_object();
  }

 private:
  template <class Src>
  using ReadFn = bool (*)(Src&, T&);

  template <std::size_t I, class Src>
  static bool read_field(Src& s, T& out) {
    using F = typename Table::template FieldAt<I>;
    return Codec<typename F::Type>::read(s, out.*(F::member));
  }

  template <class Src>
  static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ReadFn<Src>, N>{&read_field<I, Src>...};
  }(std::make_index_sequence<N>{});

  template <class Src>
  static bool read_object(Src& s, T& out) {
    typename Src::ObjectState st;
    if (!s.begin_object(st)) return false;
    std::array<bool, N> seen{};
    // Where an older key's value stands (AliasRule::own_key_wins), read at `}` only when the
    // field's own key never came.
    std::array<std::optional<typename Src::Mark>, (Table::alias_count > 0 ? N : 0)> older{};
    // Keys mostly arrive in declaration order: the field after the last one read is tried first.
    // Past the last field nothing is expected; the empty text passed then is no field's name, so
    // a hit on it (an empty key, which a parsed value's source does match) counts for nothing.
    std::size_t hint = 0;
    for (;;) {
      bool more, hit;
      std::string_view key;
      const std::string_view expected = hint < N ? Table::names[hint] : std::string_view();
      if (!s.next_key(st, more, key, expected, hit)) return false;
      if (!more) break;
      std::size_t i = hit && hint < N ? hint : Table::find(key);
      if (i == Table::npos) {
        if (!s.skip_value()) return false;
        continue;
      }
      if constexpr (Table::alias_count > 0) {
        if (i >= N) {
          i -= N;
          if (Table::alias_rules[i] == AliasRule::own_key_wins) {
            if (older[i]) [[unlikely]] {
              return s.fail(ErrorKind::duplicate_field, "duplicate field `" + std::string(key) + "`");
            }
            older[i] = s.mark();
            if (!s.skip_value()) return false;
            continue;
          }
        }
      }
      if (seen[i]) [[unlikely]] return s.fail(ErrorKind::duplicate_field, field_message("duplicate field `", i));
      seen[i] = true;
      if (!readers<Src>[i](s, out)) return false;
      hint = i + 1;
    }
    if constexpr (Table::alias_count > 0) {
      for (std::size_t i = 0; i < N; ++i) {
        if (!older[i] || seen[i]) continue;
        if (!s.read_at(*older[i], [&](Src& src) { return readers<Src>[i](src, out); })) return false;
        seen[i] = true;
      }
    }
    for (std::uint16_t i : Table::required) {
      if (!seen[i]) [[unlikely]] return s.fail(ErrorKind::missing_field, field_message("missing field `", i));
    }
    return true;
  }

 public:
  // The object of a text shown canonical, read from the spans of its members (TopMembers of the
  // reader's own text): each key is looked up where it stands and only the values of the record's
  // fields are read; nothing else is looked at. False where the spans cannot be used so (an escaped
  // key, a record with aliases) or where the record does not read: the caller then reads the text.
  static bool read_members(TextReader& s, std::string_view text, const TopMembers& members, T& out) {
    if constexpr (Table::alias_count > 0) {
      return false;
    } else {
      // The byte order of two keys (negative, zero, positive), compared here rather than by a call:
      // keys are short and mostly differ in their first bytes.
      const auto key_order = [](std::string_view a, std::string_view b) {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
          if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
      };
      std::array<bool, N> seen{};
      // The members' keys come in byte order, as the table's sorted names do: one walk of both
      // matches them.
      std::size_t at = 0;
      for (const MemberSpan& m : members) {
        if (m.key_escaped) return false;
        const std::string_view key = text.substr(m.key_at, m.key_size);
        int order = 0;
        while (at < Table::key_count && (order = key_order(Table::key_text(Table::sorted[at]), key)) < 0) ++at;
        if (at == Table::key_count) break;
        if (order != 0) continue;
        const std::size_t i = Table::sorted[at++];
        if (seen[i]) return false;
        seen[i] = true;
        if (!s.read_at(text.data() + m.value_at, [&](TextReader& src) { return readers<TextReader>[i](src, out); }))
          return false;
      }
      for (std::uint16_t i : Table::required) {
        if (!seen[i]) return false;
      }
      return true;
    }
  }

 private:

  template <class Src>
  static bool read_array(Src& s, T& out) {
    typename Src::ArrayState st;
    if (!s.begin_array(st)) return false;
    for (std::size_t i = 0; i < N; ++i) {
      bool more;
      if (!s.next_element(st, more)) return false;
      if (!more) {
        // Ended early: tristate fields stay absent, defaulted ones keep their default.
        for (std::size_t j = i; j < N; ++j) {
          const Presence p = Table::presences[j];
          if (p != Presence::tristate && p != Presence::defaulted) {
            return s.fail(ErrorKind::invalid_length, "invalid length " + std::to_string(j) + ", expected " +
                                                         record_expectation(T::json_name, N));
          }
        }
        return true;
      }
      if (!readers<Src>[i](s, out)) return false;
    }
    if constexpr (requires { T::json_sequence; }) {
      if constexpr (T::json_sequence) return s.end_sequence(st, N);
    }
    return s.end_fixed_array(st);
  }

  [[gnu::cold]] static std::string field_message(const char* head, std::size_t i) {
    std::string m = head;
    m += Table::names[i];
    m += '`';
    return m;
  }

  template <std::size_t I, class W>
  static void write_field(W& w, const T& v) {
    using F = typename Table::template FieldAt<I>;
    using M = typename F::Type;
    const M& m = v.*(F::member);
    if constexpr (Table::emits[I] == Emit::when_set) {
      if (!detail::is_set(m)) return;
    } else if constexpr (Table::emits[I] == Emit::tristate) {
      if (detail::is_absent(m)) return;
    } else if constexpr (Table::emits[I] == Emit::when_not_default) {
      if (m == M{}) return;
    }
    w.key_token(Table::key_token(I));
    w.set_utc_style(Table::utcs[I]);
    Codec<M>::write(w, m);
  }
};

// ---- untagged choices ----

template <class T>
struct ChoiceCodec {
  using Shape = std::remove_cvref_t<decltype(std::declval<const T&>().*(T::json_untagged))>;

  template <class Src>
  static bool read(Src& s, T& out) {
    if (s.peek() == Token::error) return false;
    Value held;
    if (!read_value(s, held)) return false;
    if (try_each(held, out, std::make_index_sequence<std::variant_size_v<Shape>>{})) return true;
    return s.fail(ErrorKind::custom, "data did not match any variant of untagged enum " + std::string(T::json_name));
  }
  template <class W>
  static void write(W& w, const T& v) {
    std::visit([&](const auto& shape) { Codec<std::remove_cvref_t<decltype(shape)>>::write(w, shape); },
               v.*(T::json_untagged));
  }

 private:
  template <std::size_t... I>
  static bool try_each(const Value& held, T& out, std::index_sequence<I...>) {
    return (try_one<I>(held, out) || ...);
  }
  template <std::size_t I>
  static bool try_one(const Value& held, T& out) {
    using Alt = std::variant_alternative_t<I, Shape>;
    ValueReader r(held);
    Alt alt{};
    if (!Codec<Alt>::read(r, alt)) return false;
    (out.*(T::json_untagged)).template emplace<I>(std::move(alt));
    return true;
  }
};

// ---- the codec of every other type ----

// A type with no JSON form: naming its reader or writer fails to compile.
struct NoCodec {};

// A record, an enumeration with words or an untagged choice. One primary template choosing
// among plain class templates, not a constrained partial specialisation for each: GCC gives the
// members of partial specialisations that differ only in their constraints internal linkage, and
// then a record's codec could not be compiled in one file and called from the others.
template <class T>
struct Codec
    : std::conditional_t<Record<T>, RecordCodec<T>,
                         std::conditional_t<WordEnum<T>, EnumCodec<T>,
                                            std::conditional_t<UntaggedChoice<T>, ChoiceCodec<T>, NoCodec>>> {};

// ---- entry points ----

// A whole document: whitespace, the value, whitespace.
template <class T>
JsonResult<T> from_json(std::string_view text) {
  TextReader r(text);
  T v{};
  if (!Codec<T>::read(r, v) || !r.finish()) return std::unexpected(r.take_error());
  return v;
}

// The same of a text already shown to read as one document (TextReader::trust_as_read): values
// it skips are passed over without being checked again.
template <class T>
JsonResult<T> from_read_json(std::string_view text) {
  TextReader r(text);
  r.trust_as_read();
  T v{};
  if (!Codec<T>::read(r, v) || !r.finish()) return std::unexpected(r.take_error());
  return v;
}

// The same of an object shown canonical whose members' spans are known (canonical_value_end kept
// them for this very text): members the record does not keep are jumped, not scanned.
// A record whose spans cannot serve is read from the text, the spans still passing over what it
// does not keep.
template <class T>
JsonResult<T> from_read_json(std::string_view text, const TopMembers& members) {
  if constexpr (Record<T>) {
    TextReader r(text);
    r.trust_as_read();
    T v{};
    if (!members.empty() && RecordCodec<T>::read_members(r, text, members, v)) return v;
  }
  TextReader r(text);
  r.trust_as_read(members);
  T v{};
  if (!Codec<T>::read(r, v) || !r.finish()) return std::unexpected(r.take_error());
  return v;
}

// From a parsed value; failures carry no position.
template <class T>
JsonResult<T> from_value(const Value& value) {
  ValueReader r(value);
  T v{};
  if (!Codec<T>::read(r, v)) return std::unexpected(r.take_error());
  return v;
}

template <class T>
void write(Writer& w, const T& v) {
  Codec<T>::write(w, v);
}

template <class T>
std::string to_json(const T& v, KeyOrder order = KeyOrder::declared) {
  std::string out;
  Writer w(out, order);
  Codec<T>::write(w, v);
  return out;
}

template <class T>
Value to_value(const T& v) {
  ValueWriter w;
  Codec<T>::write(w, v);
  return w.take();
}

}  // namespace velto::json

// A record's codec compiled in one file only. Every file that includes a record's header would
// otherwise compile the record's readers and writers again (and, under the sanitizers, that is most
// of their build time). The header, after its namespace, declares
//   VELTO_JSON_EXTERN_CODEC(ns::Record);
// and one source file of its library defines them with
//   VELTO_JSON_CODEC(ns::Record);
// Both name the two readers (text, parsed value) and the two writers (text, value).
#define VELTO_JSON_CODEC_ROADS_(prefix, T)                                                                 \
  prefix bool ::velto::json::RecordCodec<T>::read<::velto::json::TextReader>(::velto::json::TextReader&, T&);   \
  prefix bool ::velto::json::RecordCodec<T>::read<::velto::json::ValueReader>(::velto::json::ValueReader&, T&); \
  prefix void ::velto::json::RecordCodec<T>::write<::velto::json::Writer>(::velto::json::Writer&, const T&);    \
  prefix void ::velto::json::RecordCodec<T>::write<::velto::json::ValueWriter>(::velto::json::ValueWriter&, const T&)
#define VELTO_JSON_EXTERN_CODEC(T) VELTO_JSON_CODEC_ROADS_(extern template, T)
#define VELTO_JSON_CODEC(T) VELTO_JSON_CODEC_ROADS_(template, T)
