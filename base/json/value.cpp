#include "base/json/value.h"

#include <algorithm>

namespace velto::json {

// ---- Object ----

Object Object::from_members(std::vector<Member> members) {
  Object o;
  // Replies mostly arrive with keys already in byte order; check before sorting.
  bool sorted = true;
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (!(members[i - 1].first < members[i].first)) {
      sorted = false;
      break;
    }
  }
  if (!sorted) {
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    // Equal keys now stand together in input order: keep the last of each run.
    std::size_t out = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i].first == members[i + 1].first) continue;
      if (out != i) members[out] = std::move(members[i]);
      ++out;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(out), members.end());
  }
  o.members_ = std::move(members);
  return o;
}

std::vector<Object::Member>::const_iterator Object::lower_bound(std::string_view key) const {
  return std::lower_bound(members_.begin(), members_.end(), key,
                          [](const Member& m, std::string_view k) { return std::string_view(m.first) < k; });
}

const Value* Object::find(std::string_view key) const {
  auto it = lower_bound(key);
  if (it == members_.end() || it->first != key) return nullptr;
  return &it->second;
}

Value* Object::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

Value& Object::operator[](std::string key) {
  auto pos = lower_bound(key) - members_.begin();
  auto it = members_.begin() + pos;
  if (it != members_.end() && it->first == key) return it->second;
  return members_.emplace(it, std::move(key), Value())->second;
}

void Object::set(std::string key, Value value) { (*this)[std::move(key)] = std::move(value); }

bool Object::erase(std::string_view key) {
  auto pos = lower_bound(key) - members_.begin();
  auto it = members_.begin() + pos;
  if (it == members_.end() || it->first != key) return false;
  members_.erase(it);
  return true;
}

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

// ---- Value ----

Value::Value(const Value& other) : type_(Type::null) { copy_from(other); }

Value::Value(Value&& other) noexcept : type_(Type::null) { move_from(std::move(other)); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    destroy();
    move_from(std::move(copy));
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // `other` may live inside this value (v = std::move(v[0])): take it out first.
    Value taken(std::move(other));
    destroy();
    move_from(std::move(taken));
  }
  return *this;
}

void Value::destroy() noexcept {
  switch (type_) {
    case Type::string: s_.~basic_string(); break;
    case Type::array: a_.~Array(); break;
    case Type::object: o_.~Object(); break;
    default: break;
  }
  type_ = Type::null;
}

void Value::move_from(Value&& other) noexcept {
  switch (other.type_) {
    case Type::null: break;
    case Type::boolean: b_ = other.b_; break;
    case Type::i64: i_ = other.i_; break;
    case Type::u64: u_ = other.u_; break;
    case Type::f64: d_ = other.d_; break;
    case Type::string: new (&s_) std::string(std::move(other.s_)); break;
    case Type::array: new (&a_) Array(std::move(other.a_)); break;
    case Type::object: new (&o_) Object(std::move(other.o_)); break;
  }
  type_ = other.type_;
  other.destroy();
}

void Value::copy_from(const Value& other) {
  switch (other.type_) {
    case Type::null: break;
    case Type::boolean: b_ = other.b_; break;
    case Type::i64: i_ = other.i_; break;
    case Type::u64: u_ = other.u_; break;
    case Type::f64: d_ = other.d_; break;
    case Type::string: new (&s_) std::string(other.s_); break;
    case Type::array: new (&a_) Array(other.a_); break;
    case Type::object: new (&o_) Object(other.o_); break;
  }
  type_ = other.type_;
}

std::optional<bool> Value::as_bool() const {
  if (type_ != Type::boolean) return std::nullopt;
  return b_;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (type_ == Type::i64) return i_;
  if (type_ == Type::u64 && u_ <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u_);
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (type_ == Type::u64) return u_;
  return std::nullopt;
}

std::optional<double> Value::as_double() const {
  switch (type_) {
    case Type::i64: return static_cast<double>(i_);
    case Type::u64: return static_cast<double>(u_);
    case Type::f64: return d_;
    default: return std::nullopt;
  }
}

const Value* Value::find(std::string_view key) const {
  return type_ == Type::object ? o_.find(key) : nullptr;
}

Object& Value::make_object() {
  if (type_ != Type::object) {
    destroy();
    new (&o_) Object();
    type_ = Type::object;
  }
  return o_;
}

Value& Value::operator[](std::string key) { return make_object()[std::move(key)]; }

void Value::set(std::string key, Value value) { make_object().set(std::move(key), std::move(value)); }

bool Value::operator==(const Value& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::null: return true;
    case Type::boolean: return b_ == other.b_;
    case Type::i64: return i_ == other.i_;
    case Type::u64: return u_ == other.u_;
    case Type::f64: return d_ == other.d_;
    case Type::string: return s_ == other.s_;
    case Type::array: return a_ == other.a_;
    case Type::object: return o_ == other.o_;
  }
  return false;
}

}  // namespace velto::json
