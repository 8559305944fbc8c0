/*
 * Builds and edits key-sorted objects and manages the storage behind a tagged union.
 * Object::from_members compares keys through SortKeys, takes over input already in strict order,
 * and otherwise sorts positions and records in given_ where each input member went. Later edits
 * find their place with lower_bound, so members_ has to stay sorted and unique, and they drop
 * given_ once it no longer describes the object. Value keeps type_ in step with the live union
 * member: owned storage is destroyed before another kind is built in it, and a moved-from value
 * becomes null.
 */
#include "base/json/value.h"

#include <algorithm>

#include "base/json/swar.h"

namespace velto::json {

// ---- Object ----

namespace {

// Keys in byte order, decided mostly by their first eight bytes (swar::key_prefix, read once per
// key); only keys that share those bytes are compared further. Room for the usual object's
// prefixes without allocating.
class SortKeys {
 public:
  explicit SortKeys(std::span<const Object::Member> members) : members_(members) {
    // Up to 32 prefixes sit in small_; a 33rd key sends them to large_, which is sized before
    // prefix_ takes its address.
    if (members.size() > std::size(small_)) large_.resize(members.size());
    prefix_ = members.size() > std::size(small_) ? large_.data() : small_;
    for (std::size_t i = 0; i < members.size(); ++i) prefix_[i] = swar::key_prefix(members[i].first);
  }

  bool less(std::size_t a, std::size_t b) const {
    if (prefix_[a] != prefix_[b]) return prefix_[a] < prefix_[b];
    const std::string& x = members_[a].first;
    const std::string& y = members_[b].first;
    // A one-byte key "a" and the two-byte key of "a" and a zero byte pad to the same number; sizes
    // 1 and 2 put "a" first. Equal short keys answer false both ways.
    if (x.size() <= 8 || y.size() <= 8) return x.size() < y.size();  // equal padded bytes: the shorter is a prefix
    return x.compare(8, std::string::npos, y, 8, std::string::npos) < 0;
  }

  bool strictly_sorted() const {
    for (std::size_t i = 1; i < members_.size(); ++i) {
      // Equal neighbours fail this too, so a repeated key sends the input down the sorting path.
      if (!less(i - 1, i)) return false;
    }
    return true;
  }

 private:
  std::span<const Object::Member> members_;
  std::uint64_t small_[32];
  std::vector<std::uint64_t> large_;
  std::uint64_t* prefix_;
};

}  // namespace

Object Object::from_members(std::vector<Member> members) {
  if (!SortKeys(members).strictly_sorted()) return from_members(std::span<Member>(members));
  Object o;
  o.members_ = std::move(members);
  return o;
}

Object Object::from_members(std::span<Member> members) {
  Object o;
  o.members_.reserve(members.size());
  // keys only views `members` and reads the strings themselves for long keys, so a member may be
  // moved out only after its last comparison.
  const SortKeys keys(members);
  if (keys.strictly_sorted()) {
    for (Member& m : members) o.members_.push_back(std::move(m));
    return o;
  }
  // Sort positions rather than members, then move each member once. The sort is stable, so
  // equal keys keep input order and the last of each run is the value given last.
  auto by_key = [&](std::uint32_t a, std::uint32_t b) { return keys.less(a, b); };
  std::uint32_t small[32];
  std::vector<std::uint32_t> large;
  std::uint32_t* order = small;
  const std::size_t n = members.size();
  if (n > std::size(small)) {
    large.resize(n);
    order = large.data();
  }
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  if (n <= std::size(small)) {
    for (std::size_t i = 1; i < n; ++i) {  // insertion sort: stable, no allocation
      const std::uint32_t x = order[i];
      std::size_t j = i;
      // by_key is strict, so x stops behind an equal key and the later of two repeats stays later.
      for (; j > 0 && by_key(x, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = x;
    }
  } else {
    std::stable_sort(order, order + n, by_key);
  }
  // The given order is kept too: for each given member, where it ends up.
  o.given_ = std::make_unique<GivenOrder>();
  o.given_->order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t given = order[i];
    // Sorted neighbours that are not less are equal. For b:1, a:2, b:3 the positions sort to 1, 0,
    // 2: a:2 and b:3 become members_ 0 and 1, b:1 becomes shadowed 0, and order ends as
    // kShadowed|0, 0, 1. The test precedes the moves because it may read both keys' text.
    if (i + 1 < n && !by_key(order[i], order[i + 1])) {  // the next has the same key
      o.given_->order[given] = GivenOrder::kShadowed | static_cast<std::uint32_t>(o.given_->shadowed.size());
      o.given_->shadowed.push_back(std::move(members[given]));
      continue;
    }
    o.given_->order[given] = static_cast<std::uint32_t>(o.members_.size());
    o.members_.push_back(std::move(members[given]));
  }
  return o;
}

Object::Object(const Object& other)
    : members_(other.members_), given_(other.given_ ? std::make_unique<GivenOrder>(*other.given_) : nullptr) {}

Object& Object::operator=(const Object& other) {
  // The copy is complete before the target changes, so an allocation that throws leaves the target
  // as it was.
  if (this != &other) *this = Object(other);
  return *this;
}

Object::~Object() = default;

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
  // A key past the last one (an object filled in byte order) is an append, with no search.
  if (members_.empty() || std::string_view(members_.back().first) < std::string_view(key)) {
    // The recorded order has no entry for the member about to be added.
    given_.reset();
    return members_.emplace_back(std::move(key), Value()).second;
  }
  auto pos = lower_bound(key) - members_.begin();
  auto it = members_.begin() + pos;
  // An existing key keeps given_: its entry still points at this same member, so a value assigned
  // through the reference shows at the key's last given place.
  if (it != members_.end() && it->first == key) return it->second;
  given_.reset();
  return members_.emplace(it, std::move(key), Value())->second;
}

void Object::set(std::string key, Value value) {
  given_.reset();  // a repeated key's earlier values are no longer what the object says
  (*this)[std::move(key)] = std::move(value);
}

bool Object::erase(std::string_view key) {
  auto pos = lower_bound(key) - members_.begin();
  auto it = members_.begin() + pos;
  if (it == members_.end() || it->first != key) return false;
  // Dropped only once the key is found, so a failed erase leaves the given order intact.
  given_.reset();
  members_.erase(it);
  return true;
}

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

// ---- Value ----

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // `other` may be an element inside this value, so it is copied before destroy() frees it.
    Value copy(other);
    destroy();
    move_from(std::move(copy));
  }
  return *this;
}

void Value::destroy_owned() noexcept {
  switch (type_) {
    case Type::string: s_.~basic_string(); break;
    case Type::array: a_.~Array(); break;
    case Type::object: o_.~Object(); break;
    default: break;
  }
}

// This value must own nothing on entry, since placement new would build over a live string or
// container.
void Value::move_owned(Value&& other) noexcept {
  switch (other.type_) {
    case Type::string: new (&s_) std::string(std::move(other.s_)); break;
    case Type::array: new (&a_) Array(std::move(other.a_)); break;
    case Type::object: new (&o_) Object(std::move(other.o_)); break;
    default: break;
  }
  type_ = other.type_;
  // The moved-from string or container is still an object that needs its destructor; this runs it
  // and leaves `other` null.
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
  // 2^63 - 1 converts; 2^63 gives an empty answer.
  if (type_ == Type::u64 && u_ <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u_);
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (type_ == Type::u64) return u_;
  return std::nullopt;
}

std::optional<double> Value::as_double() const {
  switch (type_) {
    // Integers beyond 2^53 in magnitude may be rounded here.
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
    // -0.0 equals 0.0 here, and a NaN differs even from itself.
    case Type::f64: return d_ == other.d_;
    case Type::string: return s_ == other.s_;
    case Type::array: return a_ == other.a_;
    case Type::object: return o_ == other.o_;
  }
  return false;
}

}  // namespace velto::json
