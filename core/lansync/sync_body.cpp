#include "core/lansync/sync_body.h"

#include <array>
#include <span>

#include "base/json/writer.h"

namespace velto::lansync {
namespace {

using json::Value;
template <class T>
using Read = std::expected<T, std::string>;

std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::Type::null: return "null";
    case Value::Type::boolean: return std::string("boolean `") + (*v.as_bool() ? "true" : "false") + "`";
    case Value::Type::i64:
    case Value::Type::u64: return "integer `" + json::to_string(v) + "`";
    case Value::Type::f64: return "floating point `" + json::to_string(v) + "`";
    case Value::Type::string: return "string " + json::to_string(v);
    case Value::Type::array: return "sequence";
    case Value::Type::object: return "map";
  }
  return "value";
}

std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

std::string elements(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

// The fields of a record by name: from an object (unknown names skipped, a repeat or an absent
// required field fails; `skip` names a member read elsewhere) or from an array of exactly N.
template <std::size_t N>
Read<std::array<const Value*, N>> fields_of(const Value& v, std::span<const Value> positional, bool is_array,
                                            const std::array<std::string_view, N>& names,
                                            std::string_view expectation, std::size_t optional_mask = 0,
                                            std::string_view skip = {}) {
  std::array<const Value*, N> out{};
  if (is_array) {
    if (positional.size() != N) {
      return std::unexpected("invalid length " + std::to_string(positional.size()) + ", expected " +
                             std::string(expectation) + " with " + elements(N));
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = &positional[i];
    return out;
  }
  const json::Object& object = *v.as_object();
  for (std::size_t m = 0; m < object.text_size(); ++m) {
    const auto& [name, value] = object.text_member(m);
    if (!skip.empty() && name == skip) continue;
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] != name) continue;
      if (out[i] != nullptr) return std::unexpected("duplicate field `" + name + "`");
      out[i] = &value;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (out[i] == nullptr && (optional_mask & (std::size_t{1} << i)) == 0) {
      return std::unexpected("missing field `" + std::string(names[i]) + "`");
    }
  }
  return out;
}

// A nested record: an object or an array, anything else the wrong type.
template <std::size_t N>
Read<std::array<const Value*, N>> record_fields(const Value& v, const std::array<std::string_view, N>& names,
                                                std::string_view expectation, std::size_t optional_mask = 0) {
  if (v.is_array()) return fields_of<N>(v, *v.as_array(), true, names, expectation, optional_mask);
  if (v.is_object()) return fields_of<N>(v, {}, false, names, expectation, optional_mask);
  return std::unexpected(invalid_type(v, expectation));
}

Read<std::int64_t> read_i64(const Value& v) {
  if (v.is_i64()) return *v.as_i64();
  return std::unexpected(invalid_type(v, "i64"));
}
Read<std::string> read_text(const Value& v) {
  if (const std::string* s = v.as_string()) return *s;
  return std::unexpected(invalid_type(v, "a string"));
}
Read<bool> read_bool(const Value& v) {
  if (auto b = v.as_bool()) return *b;
  return std::unexpected(invalid_type(v, "a boolean"));
}
Read<const json::Array*> read_array(const Value& v) {
  if (const json::Array* a = v.as_array()) return a;
  return std::unexpected(invalid_type(v, "a sequence"));
}

template <class T, class F>
Read<std::vector<T>> read_list(const Value& v, F&& each) {
  auto a = read_array(v);
  if (!a) return std::unexpected(a.error());
  std::vector<T> out;
  out.reserve((*a)->size());
  for (const Value& e : **a) {
    auto r = each(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

#define VELTO_TRY(var, expr)                                  \
  auto var##_r = (expr);                                      \
  if (!var##_r) return std::unexpected(std::move(var##_r.error())); \
  auto var = std::move(*var##_r)

Read<PeerRow> read_peer_row(const Value& v) {
  VELTO_TRY(f, record_fields<4>(v, {"type", "id", "seq", "data"}, "struct PeerRow"));
  VELTO_TRY(type, read_text(*f[0]));
  VELTO_TRY(id, read_text(*f[1]));
  VELTO_TRY(seq, read_i64(*f[2]));
  VELTO_TRY(data, read_text(*f[3]));
  return PeerRow{std::move(type), std::move(id), seq, std::move(data)};
}

Read<Tombstone> read_tombstone(const Value& v) {
  VELTO_TRY(f, record_fields<3>(v, {"type", "id", "seq"}, "struct Tombstone"));
  VELTO_TRY(type, read_text(*f[0]));
  VELTO_TRY(id, read_text(*f[1]));
  VELTO_TRY(seq, read_i64(*f[2]));
  return Tombstone{std::move(type), std::move(id), seq};
}

Read<std::uint8_t> read_bucket(const Value& v) {
  if (auto u = v.as_u64(); u && v.is_u64() && *u <= 255) return static_cast<std::uint8_t>(*u);
  if (v.is_i64() || v.is_u64()) return std::unexpected("invalid value: " + describe(v) + ", expected u8");
  return std::unexpected(invalid_type(v, "u8"));
}

Read<std::pair<std::string, std::int64_t>> read_key_pair(const Value& v) {
  const json::Array* a = v.as_array();
  if (a == nullptr) return std::unexpected(invalid_type(v, "a tuple of size 2"));
  if (a->size() != 2) return std::unexpected("invalid length " + std::to_string(a->size()) + ", expected a tuple of size 2");
  VELTO_TRY(key, read_text((*a)[0]));
  VELTO_TRY(ver, read_i64((*a)[1]));
  return std::pair{std::move(key), ver};
}

constexpr std::array<std::string_view, 6> kKinds{"digest", "have", "want", "offer", "rows_want", "rows"};

Read<SyncBody> read_case(std::string_view kind, const Value& v, std::span<const Value> positional, bool is_array) {
  if (kind == "digest") {
    VELTO_TRY(f, fields_of<3>(v, positional, is_array, {"complete_through", "log_count", "buckets"},
                              "struct variant SyncBody::Digest", 0, "kind"));
    VELTO_TRY(ct, read_i64(*f[0]));
    VELTO_TRY(count, read_i64(*f[1]));
    VELTO_TRY(buckets, read_list<std::string>(*f[2], read_text));
    return Digest{ct, count, std::move(buckets)};
  }
  if (kind == "have") {
    VELTO_TRY(f, fields_of<2>(v, positional, is_array, {"buckets", "keys"}, "struct variant SyncBody::Have", 0, "kind"));
    VELTO_TRY(buckets, read_list<std::uint8_t>(*f[0], read_bucket));
    VELTO_TRY(keys, (read_list<std::pair<std::string, std::int64_t>>(*f[1], read_key_pair)));
    return Have{std::move(buckets), std::move(keys)};
  }
  if (kind == "want") {
    VELTO_TRY(f, fields_of<1>(v, positional, is_array, {"keys"}, "struct variant SyncBody::Want", 0, "kind"));
    VELTO_TRY(keys, read_list<std::string>(*f[0], read_text));
    return Want{std::move(keys)};
  }
  if (kind == "offer") {
    VELTO_TRY(f, fields_of<1>(v, positional, is_array, {"entries"}, "struct variant SyncBody::Offer", 0, "kind"));
    VELTO_TRY(entries, read_list<LogEntry>(*f[0], decode_log_entry));
    return Offer{std::move(entries)};
  }
  if (kind == "rows_want") {
    VELTO_TRY(f, fields_of<3>(v, positional, is_array, {"from", "since", "until"}, "struct variant SyncBody::RowsWant",
                              0, "kind"));
    VELTO_TRY(from, read_i64(*f[0]));
    VELTO_TRY(since, read_i64(*f[1]));
    VELTO_TRY(until, read_i64(*f[2]));
    return RowsWant{from, since, until};
  }
  VELTO_TRY(f, fields_of<7>(v, positional, is_array,
                            {"from", "since", "until", "rows", "tombstones", "next_since", "done"},
                            "struct variant SyncBody::Rows", 0, "kind"));
  VELTO_TRY(from, read_i64(*f[0]));
  VELTO_TRY(since, read_i64(*f[1]));
  VELTO_TRY(until, read_i64(*f[2]));
  VELTO_TRY(rows, read_list<PeerRow>(*f[3], read_peer_row));
  VELTO_TRY(tombstones, read_list<Tombstone>(*f[4], read_tombstone));
  VELTO_TRY(next_since, read_i64(*f[5]));
  VELTO_TRY(done, read_bool(*f[6]));
  return Rows{from, since, until, std::move(rows), std::move(tombstones), next_since, done};
}

Value text_array(const std::vector<std::string>& texts) {
  json::Array a;
  a.reserve(texts.size());
  for (const std::string& t : texts) a.emplace_back(t);
  return a;
}

Value kind_object(std::string_view kind) {
  json::Object o;
  o.set("kind", Value(kind));
  return o;
}

}  // namespace

Read<LogEntry> decode_log_entry(const Value& v) {
  VELTO_TRY(f, record_fields<7>(v, {"key", "topic", "event_type", "data", "replay_op", "origin", "sent_at_ms"},
                                "struct LogEntry", std::size_t{1} << 4));
  LogEntry e;
  VELTO_TRY(key, read_text(*f[0]));
  VELTO_TRY(topic, read_text(*f[1]));
  VELTO_TRY(event_type, read_text(*f[2]));
  VELTO_TRY(data, read_text(*f[3]));
  if (f[4] != nullptr && !f[4]->is_null()) {
    VELTO_TRY(replay, read_text(*f[4]));
    e.replay_op = std::move(replay);
  }
  VELTO_TRY(origin, read_text(*f[5]));
  VELTO_TRY(sent, read_i64(*f[6]));
  e.key = std::move(key);
  e.topic = std::move(topic);
  e.event_type = std::move(event_type);
  e.data = std::move(data);
  e.origin = std::move(origin);
  e.sent_at_ms = sent;
  return e;
}

Read<SyncBody> decode_sync_body(const Value& v) {
  const Value* kind = nullptr;
  std::span<const Value> positional;
  const bool is_array = v.is_array();
  if (v.is_object()) {
    const json::Object& object = *v.as_object();
    for (std::size_t m = 0; m < object.text_size(); ++m) {
      const auto& [name, value] = object.text_member(m);
      if (name != "kind") continue;
      if (kind != nullptr) return std::unexpected(std::string("duplicate field `kind`"));
      kind = &value;
    }
    if (kind == nullptr) return std::unexpected(std::string("missing field `kind`"));
  } else if (is_array) {
    const json::Array& a = *v.as_array();
    if (a.empty()) return std::unexpected("invalid length 0, expected internally tagged enum SyncBody");
    kind = &a[0];
    positional = std::span<const Value>(a).subspan(1);
  } else {
    return std::unexpected(invalid_type(v, "internally tagged enum SyncBody"));
  }
  const std::string* word = kind->as_string();
  if (word == nullptr) return std::unexpected(invalid_type(*kind, "variant identifier"));
  bool known = false;
  for (std::string_view k : kKinds) known = known || k == *word;
  if (!known) {
    return std::unexpected("unknown variant `" + *word +
                           "`, expected one of `digest`, `have`, `want`, `offer`, `rows_want`, `rows`");
  }
  return read_case(*word, v, positional, is_array);
}

Value encode_log_entry(const LogEntry& e) {
  json::Object o;
  o.set("key", Value(e.key));
  o.set("topic", Value(e.topic));
  o.set("event_type", Value(e.event_type));
  o.set("data", Value(e.data));
  o.set("replay_op", e.replay_op ? Value(*e.replay_op) : Value());
  o.set("origin", Value(e.origin));
  o.set("sent_at_ms", Value(e.sent_at_ms));
  return o;
}

Value encode_sync_body(const SyncBody& body) {
  struct Encode {
    Value operator()(const Digest& d) const {
      Value o = kind_object("digest");
      o.set("complete_through", Value(d.complete_through));
      o.set("log_count", Value(d.log_count));
      o.set("buckets", text_array(d.buckets));
      return o;
    }
    Value operator()(const Have& h) const {
      Value o = kind_object("have");
      json::Array buckets;
      for (std::uint8_t b : h.buckets) buckets.emplace_back(static_cast<std::uint64_t>(b));
      json::Array keys;
      keys.reserve(h.keys.size());
      for (const auto& [key, ver] : h.keys) keys.emplace_back(json::Array{Value(key), Value(ver)});
      o.set("buckets", std::move(buckets));
      o.set("keys", std::move(keys));
      return o;
    }
    Value operator()(const Want& w) const {
      Value o = kind_object("want");
      o.set("keys", text_array(w.keys));
      return o;
    }
    Value operator()(const Offer& f) const {
      Value o = kind_object("offer");
      json::Array entries;
      entries.reserve(f.entries.size());
      for (const LogEntry& e : f.entries) entries.push_back(encode_log_entry(e));
      o.set("entries", std::move(entries));
      return o;
    }
    Value operator()(const RowsWant& w) const {
      Value o = kind_object("rows_want");
      o.set("from", Value(w.from));
      o.set("since", Value(w.since));
      o.set("until", Value(w.until));
      return o;
    }
    Value operator()(const Rows& r) const {
      Value o = kind_object("rows");
      o.set("from", Value(r.from));
      o.set("since", Value(r.since));
      o.set("until", Value(r.until));
      json::Array rows;
      rows.reserve(r.rows.size());
      for (const PeerRow& p : r.rows) {
        json::Object row;
        row.set("type", Value(p.type));
        row.set("id", Value(p.id));
        row.set("seq", Value(p.seq));
        row.set("data", Value(p.data));
        rows.emplace_back(std::move(row));
      }
      json::Array tombstones;
      tombstones.reserve(r.tombstones.size());
      for (const Tombstone& t : r.tombstones) {
        json::Object row;
        row.set("type", Value(t.type));
        row.set("id", Value(t.id));
        row.set("seq", Value(t.seq));
        tombstones.emplace_back(std::move(row));
      }
      o.set("rows", std::move(rows));
      o.set("tombstones", std::move(tombstones));
      o.set("next_since", Value(r.next_since));
      o.set("done", Value(r.done));
      return o;
    }
  };
  return std::visit(Encode{}, body);
}

}  // namespace velto::lansync
