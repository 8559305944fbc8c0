#include "core/delivery/delivery_rows.h"

#include <algorithm>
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

// The top-level keys a record writes (its values are not looked at): the members the server's
// order replaces, known before the stored text is read.
class TopKeys {
 public:
  void null() {}
  void boolean(bool) {}
  void i64(std::int64_t) {}
  void u64(std::uint64_t) {}
  void f64(double) {}
  void string(std::string_view) {}
  template <class F>
  void string_with(F&&) {}
  void begin_object() { ++depth_; }
  void end_object() { --depth_; }
  void begin_array() { ++depth_; }
  void end_array() { --depth_; }
  void key(std::string_view k) { top(k); }
  void key_plain(std::string_view k) { top(k); }
  void key_token(std::string_view token) { top(token.substr(2, token.size() - 4)); }  // `,"k":`
  void raw(std::string_view) {}
  void value(const json::Value&) {}
  UtcStyle utc_style() const { return UtcStyle::z; }
  void set_utc_style(UtcStyle) {}
  json::KeyOrder key_order() const { return json::KeyOrder::byte; }

  bool contains(std::string_view key) const { return std::ranges::find(keys_, key) != keys_.end(); }

 private:
  void top(std::string_view k) {
    if (depth_ == 1) keys_.push_back(k);
  }
  int depth_ = 0;
  std::vector<std::string_view> keys_;  // the field table's own texts
};

// Writes a record in byte order of its keys with the members of `kept` (an object whose keys the
// record does not write) placed among its own: the compact text of the object holding both, as
// json::to_string prints it, without building that object or copying the record's values.
class MergingWriter {
 public:
  MergingWriter(std::string& out, const json::Object& kept) : w_(out, json::KeyOrder::byte), kept_(kept) {
    next_ = kept_.begin();
  }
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
    if (depth_ == 1) kept_before(std::nullopt);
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
    if (depth_ == 1) kept_before(k);
    w_.key(k);
  }
  void key_plain(std::string_view k) {
    if (depth_ == 1) kept_before(k);
    w_.key_plain(k);
  }
  void key_token(std::string_view token) {
    if (depth_ == 1) kept_before(token.substr(2, token.size() - 4));
    w_.key_token(token);
  }
  void raw(std::string_view json) { w_.raw(json); }
  void value(const json::Value& v) { w_.value(v); }
  UtcStyle utc_style() const { return w_.utc_style(); }
  void set_utc_style(UtcStyle utc) { w_.set_utc_style(utc); }
  json::KeyOrder key_order() const { return json::KeyOrder::byte; }

 private:
  // The kept members before `key` (all that are left when none).
  void kept_before(std::optional<std::string_view> key) {
    for (; next_ != kept_.end() && (!key || std::string_view(next_->first) < *key); ++next_) {
      w_.key(next_->first);
      w_.value(next_->second);
    }
  }
  json::Writer w_;
  const json::Object& kept_;
  json::Object::const_iterator next_;
  int depth_ = 0;
};

// The stored members the order does not replace, read as parse reads them; those it replaces are
// only checked (they fail where parse fails, with the same error), not built. None: JSON that is
// no object.
json::JsonResult<std::optional<json::Object>> kept_members(std::string_view stored, const TopKeys& replaced) {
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
    if (replaced.contains(key)) {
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
  TopKeys replaced;
  json::Codec<api::DeliveryOrder>::write(replaced, order);
  const std::string id = order.id.to_string();
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<bool> {
        auto data = locked.conn().query_optional<std::optional<std::string>>(
            "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, kDeliveryRowType, id);
        if (!data) return fail(sqlite::to_velto_error(data.error()));
        if (!*data || !**data) return false;
        auto kept = kept_members(***data, replaced);
        if (!kept) return fail(VeltoError::internal("json: " + kept.error().display()));
        if (!*kept) return false;
        // The merged text is about the stored one's size: grown once, not doubling as it is written.
        std::string text;
        const std::string& stored = ***data;
        text.reserve(stored.size() + stored.size() / 4 + 256);
        MergingWriter w(text, **kept);
        json::Codec<api::DeliveryOrder>::write(w, order);
        auto written = locked.conn().execute("UPDATE sync_rows SET data=?4 WHERE branch_id=?1 AND type=?2 AND id=?3",
                                             branch_id, kDeliveryRowType, id, text);
        if (!written) return fail(sqlite::to_velto_error(written.error()));
        views.push_back(std::string(store::view::delivery));
        return true;
      });
}

}  // namespace velto::delivery
