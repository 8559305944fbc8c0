// json::Value: a JSON document held in memory.
//
// Numbers keep their class: a negative integer is signed, a non-negative integer is
// unsigned (also when built from a signed type, so equal integers compare equal), and
// anything with a fraction or exponent, or beyond the 64-bit ranges, is a double.
// Objects keep their keys in ascending byte order at every level whatever the order of
// insertion, so lookups are O(log n) and printing is canonical. Accessors never throw:
// they return a pointer or an optional that is empty when the kind does not match.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::json {

class Value;

// An object's members: a flat vector kept sorted by key (unsigned byte order), keys unique.
//
// An object made from members out of byte order, or with a key given more than once, also keeps
// the order they were given in, repeats with their own values included (text_size and
// text_member): a record read from a parsed value reads them in that order, so it fails where
// reading the text fails and with the same error. Lookups, iteration, equality and printing see
// only the sorted members. Inserting or removing a key drops the given order (byte order is then
// the order).
class Object {
 public:
  using Member = std::pair<std::string, Value>;
  using const_iterator = std::vector<Member>::const_iterator;
  using iterator = std::vector<Member>::iterator;

  Object() = default;
  Object(const Object& other);
  Object(Object&&) noexcept = default;
  Object& operator=(const Object& other);
  Object& operator=(Object&&) noexcept = default;
  ~Object();
  // Takes members in any order; a key given more than once keeps its last value.
  static Object from_members(std::vector<Member> members);
  // The same, moving the members out of `members`.
  static Object from_members(std::span<Member> members);

  // The members in the order given, repeated keys as often as given (byte order when none was
  // kept). i < text_size().
  std::size_t text_size() const;
  const Member& text_member(std::size_t i) const;

  std::size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;
  // Mutable iteration may change values, never keys.
  iterator begin();
  iterator end();

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // The value under `key`, inserted as null when missing.
  Value& operator[](std::string key);
  // Inserts or replaces.
  void set(std::string key, Value value);
  bool erase(std::string_view key);

  bool operator==(const Object& other) const;

 private:
  // Where each given member stands: an index of members_, or kShadowed | an index of shadowed
  // (the earlier values of a repeated key).
  struct GivenOrder {
    static constexpr std::uint32_t kShadowed = std::uint32_t{1} << 31;
    std::vector<std::uint32_t> order;
    std::vector<Member> shadowed;
  };

  std::vector<Member>::const_iterator lower_bound(std::string_view key) const;
  std::vector<Member> members_;
  std::unique_ptr<GivenOrder> given_;  // none: byte order, no repeats
};

using Array = std::vector<Value>;

class Value {
 public:
  enum class Type : std::uint8_t { null, boolean, i64, u64, f64, string, array, object };

  Value() noexcept : type_(Type::null), u_(0) {}
  Value(std::nullptr_t) noexcept : type_(Type::null), u_(0) {}
  Value(bool b) noexcept : type_(Type::boolean) { b_ = b; }
  template <std::signed_integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) noexcept {
    if (i < 0) {
      type_ = Type::i64;
      i_ = i;
    } else {
      type_ = Type::u64;
      u_ = static_cast<std::uint64_t>(i);
    }
  }
  template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>)
  Value(U u) noexcept : type_(Type::u64) {
    u_ = u;
  }
  Value(double d) noexcept : type_(Type::f64) { d_ = d; }
  Value(std::string s) noexcept : type_(Type::string) { new (&s_) std::string(std::move(s)); }
  Value(std::string_view s) : type_(Type::string) { new (&s_) std::string(s); }
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(Array a) noexcept : type_(Type::array) { new (&a_) Array(std::move(a)); }
  Value(Object o) noexcept : type_(Type::object) { new (&o_) Object(std::move(o)); }

  Value(const Value& other) : type_(Type::null) { copy_from(other); }
  Value(Value&& other) noexcept : type_(Type::null), u_(0) { move_from(std::move(other)); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept {
    if (!owns_memory()) {
      // Nothing here can hold `other`.
      type_ = Type::null;
      move_from(std::move(other));
    } else if (this != &other) {
      // `other` may live inside this value (v = std::move(v[0])): take it out first.
      Value taken(std::move(other));
      destroy();
      move_from(std::move(taken));
    }
    return *this;
  }
  ~Value() { destroy(); }

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::null; }
  bool is_bool() const { return type_ == Type::boolean; }
  // Whether the number is an integer that fits the type (an unsigned up to 2^63-1 is an i64).
  bool is_i64() const { return type_ == Type::i64 || (type_ == Type::u64 && u_ <= INT64_MAX); }
  bool is_u64() const { return type_ == Type::u64; }
  bool is_double() const { return type_ == Type::f64; }
  bool is_number() const { return type_ == Type::i64 || type_ == Type::u64 || type_ == Type::f64; }
  bool is_string() const { return type_ == Type::string; }
  bool is_array() const { return type_ == Type::array; }
  bool is_object() const { return type_ == Type::object; }

  std::optional<bool> as_bool() const;
  std::optional<std::int64_t> as_i64() const;
  std::optional<std::uint64_t> as_u64() const;
  // Any number, integers converted.
  std::optional<double> as_double() const;
  const std::string* as_string() const { return type_ == Type::string ? &s_ : nullptr; }
  std::string* as_string() { return type_ == Type::string ? &s_ : nullptr; }
  const Array* as_array() const { return type_ == Type::array ? &a_ : nullptr; }
  Array* as_array() { return type_ == Type::array ? &a_ : nullptr; }
  const Object* as_object() const { return type_ == Type::object ? &o_ : nullptr; }
  Object* as_object() { return type_ == Type::object ? &o_ : nullptr; }

  // Member of an object; null when this is not an object or has no such key.
  const Value* find(std::string_view key) const;
  // Inserts (as null) when missing. A value that is not an object becomes an empty object first.
  Value& operator[](std::string key);
  void set(std::string key, Value value);

  // Same kind and value; numbers of different classes (1 and 1.0) differ.
  bool operator==(const Value& other) const;

 private:
  bool owns_memory() const { return type_ >= Type::string; }
  void destroy() noexcept {
    if (owns_memory()) destroy_owned();
    type_ = Type::null;
  }
  // Precondition: this is null.
  void move_from(Value&& other) noexcept {
    switch (other.type_) {
      case Type::null: return;
      case Type::boolean: b_ = other.b_; break;
      case Type::i64: i_ = other.i_; break;
      case Type::u64: u_ = other.u_; break;
      case Type::f64: d_ = other.d_; break;
      case Type::string:
        new (&s_) std::string(std::move(other.s_));
        type_ = Type::string;
        other.destroy_owned();
        other.type_ = Type::null;
        return;
      default: move_owned(std::move(other)); return;
    }
    type_ = other.type_;
    other.type_ = Type::null;
  }
  void destroy_owned() noexcept;
  void move_owned(Value&& other) noexcept;
  void copy_from(const Value& other);
  Object& make_object();

  Type type_;
  union {
    bool b_;
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
    std::string s_;
    Array a_;
    Object o_;
  };
};

// Defined here, where Value is complete.
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline std::size_t Object::text_size() const { return given_ ? given_->order.size() : members_.size(); }
inline const Object::Member& Object::text_member(std::size_t i) const {
  if (!given_) [[likely]] return members_[i];
  const std::uint32_t at = given_->order[i];
  return at & GivenOrder::kShadowed ? given_->shadowed[at & ~GivenOrder::kShadowed] : members_[at];
}

}  // namespace velto::json
