#include "core/delivery/delivery_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::delivery {

namespace {

// The order's own text, as the row's data holds it when the row has no member the order lacks,
// and where each top-level member's value stands in it, in byte order of the keys (the field
// table's own texts).
struct OrderText {
  struct Member {
    std::string_view key;
    std::size_t begin = 0;  // the value's bytes in `text`
    std::size_t end = 0;
  };
  std::string text;
  std::vector<Member> members;

  const Member* find(std::string_view key) const {
    const auto it = std::ranges::lower_bound(members, key, {}, &Member::key);
    return it != members.end() && it->key == key ? &*it : nullptr;
  }
  bool replaces(std::string_view key) const { return find(key) != nullptr; }
  std::string_view value_of(const Member& m) const { return std::string_view(text).substr(m.begin, m.end - m.begin); }
};

// json::Writer in byte order for writing one record, telling `Derived` of each top-level member
// (top_key_before before its key is written, top_key_after after) and of the record's end
// (top_end, before its closing brace).
template <class Derived>
class TopLevelWriter {
 public:
  explicit TopLevelWriter(std::string& out) : w_(out, json::KeyOrder::byte) {}
  void null() { w_.null(); }
  void boolean(bool b) { w_.boolean(b); }
  void i64(std::int64_t v) { w_.i64(v); }
  void u64(std::uint64_t v) { w_.u64(v); }
  void f64(double v) { w_.f64(v); }
  void string(std::string_view s) { w_.string(s); }
  template <class F>
  void string_with(F&& append) {
    w_.string_with(std::forward<F>(append));
  }
  void begin_object() {
    w_.begin_object();
    ++depth_;
  }
  void end_object() {
    if (depth_ == 1) self().top_end();
    w_.end_object();
    --depth_;
  }
  void begin_array() {
    w_.begin_array();
    ++depth_;
  }
  void end_array() {
    w_.end_array();
    --depth_;
  }
  void key(std::string_view k) {
    if (depth_ == 1) self().top_key_before(k);
    w_.key(k);
    if (depth_ == 1) self().top_key_after(k);
  }
  void key_plain(std::string_view k) {
    if (depth_ == 1) self().top_key_before(k);
    w_.key_plain(k);
    if (depth_ == 1) self().top_key_after(k);
  }
  void key_token(std::string_view token) {
    const std::string_view k = token.substr(2, token.size() - 4);  // `,"k":`
    if (depth_ == 1) self().top_key_before(k);
    w_.key_token(token);
    if (depth_ == 1) self().top_key_after(k);
  }
  void raw(std::string_view json) { w_.raw(json); }
  void value(const json::Value& v) { w_.value(v); }
  UtcStyle utc_style() const { return w_.utc_style(); }
  void set_utc_style(UtcStyle utc) { w_.set_utc_style(utc); }
  json::KeyOrder key_order() const { return json::KeyOrder::byte; }

 protected:
  json::Writer w_;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  int depth_ = 0;
};

// Notes where the top-level members' values begin and end.
class RecordingWriter : public TopLevelWriter<RecordingWriter> {
 public:
  explicit RecordingWriter(OrderText& out) : TopLevelWriter(out.text), out_(out) {}
  void top_key_before(std::string_view) { close_member(); }
  void top_key_after(std::string_view k) { out_.members.push_back({k, out_.text.size(), 0}); }
  void top_end() { close_member(); }

 private:
  void close_member() {
    if (!out_.members.empty() && out_.members.back().end == 0) out_.members.back().end = out_.text.size();
  }
  OrderText& out_;
};

OrderText order_text(const api::DeliveryOrder& order) {
  OrderText out;
  out.text.reserve(4096);  // an order of a few dozen lines, grown once
  out.members.reserve(json::field_count<api::DeliveryOrder>());
  RecordingWriter w(out);
  json::Codec<api::DeliveryOrder>::write(w, order);
  return out;
}

// Whether the stored text is an object of only members the order replaces, each a value that
// parse reads: then the merged text is the order's own. A stored value that is byte for byte the
// order's own for that key (the row holds what the server sent before) is JSON already and is
// only compared; any other is checked as parse checks it. False for whatever the general merge
// must take: not an object, a member the order lacks, a key with an escape or a byte outside
// printable ASCII, and anything broken (the general merge then gives parse's error).
bool holds_only_replaced(std::string_view stored, const OrderText& order) {
  const char* p = stored.data();
  const char* const end = p + stored.size();
  const auto space = [&] {
    while (p != end && json::detail::is_space(*p)) ++p;
  };
  space();
  if (p == end || *p != '{') return false;
  ++p;
  space();
  if (p != end && *p == '}') {
    ++p;
    space();
    return p == end;
  }
  for (;;) {
    if (p == end || *p != '"') return false;
    const char* const key_begin = ++p;
    for (; p != end && *p != '"'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '\\' || c < 0x20 || c >= 0x80) return false;
    }
    if (p == end) return false;
    const OrderText::Member* member = order.find(std::string_view(key_begin, static_cast<std::size_t>(p - key_begin)));
    ++p;
    space();
    if (p == end || *p != ':') return false;
    ++p;
    space();
    if (member == nullptr) return false;
    const std::string_view own = order.value_of(*member);
    if (static_cast<std::size_t>(end - p) >= own.size() && std::memcmp(p, own.data(), own.size()) == 0) {
      // A whole value of its own only if a separator follows, checked below (`1` is not `12`).
      p += own.size();
    } else {
      // Checked one level down, as the value sits in the stored object.
      json::TextReader r(std::string_view(p, static_cast<std::size_t>(end - p)));
      const char* value_end = nullptr;
      const bool checked = r.read_at(r.mark(), [&](json::TextReader& in) {
        if (!in.check_value()) return false;
        value_end = in.mark();
        return true;
      });
      if (!checked) return false;
      p = value_end;
    }
    space();
    if (p == end) return false;
    if (*p == '}') break;
    if (*p != ',') return false;
    ++p;
    space();
  }
  ++p;
  space();
  return p == end;
}

// Writes a record in byte order of its keys with the members of `kept` (an object whose keys the
// record does not write) placed among its own: the compact text of the object holding both, as
// json::to_string prints it, without building that object or copying the record's values.
class MergingWriter : public TopLevelWriter<MergingWriter> {
 public:
  MergingWriter(std::string& out, const json::Object& kept) : TopLevelWriter(out), kept_(kept), next_(kept_.begin()) {}
  void top_key_before(std::string_view k) { kept_before(k); }
  void top_key_after(std::string_view) {}
  void top_end() { kept_before(std::nullopt); }

 private:
  // The kept members before `key` (all that are left when none).
  void kept_before(std::optional<std::string_view> key) {
    for (; next_ != kept_.end() && (!key || std::string_view(next_->first) < *key); ++next_) {
      w_.key(next_->first);
      w_.value(next_->second);
    }
  }
  const json::Object& kept_;
  json::Object::const_iterator next_;
};

// The stored members the order does not replace, read as parse reads them; those it replaces are
// only checked (they fail where parse fails, with the same error), not built. None: JSON that is
// no object.
json::JsonResult<std::optional<json::Object>> kept_members(std::string_view stored, const OrderText& replaced) {
  json::TextReader r(stored);
  const json::Token t = r.peek();
  if (t == json::Token::error) return std::unexpected(r.take_error());
  if (t != json::Token::object) {
    auto whole = json::parse(stored);
    if (!whole) return std::unexpected(std::move(whole.error()));
    return std::optional<json::Object>{};
  }
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return std::unexpected(r.take_error());
  std::vector<json::Object::Member> members;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(st, more, key)) return std::unexpected(r.take_error());
    if (!more) break;
    if (replaced.replaces(key)) {
      if (!r.check_value()) return std::unexpected(r.take_error());
      continue;
    }
    std::string k(key);  // the view may not outlive the value's read
    json::Value v;
    if (!json::read_value(r, v)) return std::unexpected(r.take_error());
    members.emplace_back(std::move(k), std::move(v));
  }
  if (!r.finish()) return std::unexpected(r.take_error());
  return std::optional<json::Object>(json::Object::from_members(std::move(members)));
}

}  // namespace

Result<bool> patch_delivery_row(store::Store& store, std::string_view branch_id, const api::DeliveryOrder& order) {
  // Known before the lock is taken: the lock covers only the read, the merge and the write.
  const OrderText own = order_text(order);
  const std::string id = order.id.to_string();
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<bool> {
        auto data = locked.conn().query_optional<std::optional<std::string>>(
            "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, kDeliveryRowType, id);
        if (!data) return fail(sqlite::to_velto_error(data.error()));
        if (!*data || !**data) return false;
        const std::string& stored = ***data;
        const std::string* text = &own.text;
        std::string merged;
        if (!holds_only_replaced(stored, own)) {
          auto kept = kept_members(stored, own);
          if (!kept) return fail(VeltoError::internal("json: " + kept.error().display()));
          if (!*kept) return false;
          if (!(*kept)->empty()) {
            // The merged text is about the stored one's size: grown once, not doubling as it is written.
            merged.reserve(std::max(stored.size(), own.text.size()) + stored.size() / 4 + 256);
            MergingWriter w(merged, **kept);
            json::Codec<api::DeliveryOrder>::write(w, order);
            text = &merged;
          }
        }
        auto written = locked.conn().execute("UPDATE sync_rows SET data=?4 WHERE branch_id=?1 AND type=?2 AND id=?3",
                                             branch_id, kDeliveryRowType, id, *text);
        if (!written) return fail(sqlite::to_velto_error(written.error()));
        views.push_back(std::string(store::view::delivery));
        return true;
      });
}

}  // namespace velto::delivery
