/*
 * Turns a parsed JSON value into a SyncBody and a SyncBody back into a JSON value. Reading starts
 * in decode_sync_body, which finds and checks the kind, then read_case picks that case's fields
 * and hands them to small typed readers; nested records go through record_fields and lists through
 * read_list. The first failure ends the read and its text travels up unchanged. Writing visits the
 * variant and builds objects with object_of. The functions share no mutable state: the field
 * pointers used on the way borrow from the input value, while the decoded body owns its copies.
 */
#include "core/lansync/sync_body.h"

#include <array>
#include <span>

#include "base/json/writer.h"

namespace velto::lansync {
namespace {

using json::Value;
// The error half is the finished message. Callers pass it up without adding a path or index, so a
// bad list element reads the same at any position.
template <class T>
using Read = std::expected<T, std::string>;

// Scalars are named with their value, containers by type alone. Strings go through the JSON writer
// and so bring their own quotes instead of backticks: the text 1 becomes string "1", the number 1
// becomes integer `1`.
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
  // Gives the function a result should type() hold a value that none of the cases matches.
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
  // Null means "name not seen yet", which serves both the duplicate and the missing check below.
  // Slots follow the order of `names`, not of the input, so a caller can index them by its own
  // list.
  std::array<const Value*, N> out{};
  if (is_array) {
    // The optional mask has no say in the array form: a position can't be left out, so an optional
    // field must still be present there, for instance as null.
    if (positional.size() != N) {
      return std::unexpected("invalid length " + std::to_string(positional.size()) + ", expected " +
                             std::string(expectation) + " with " + elements(N));
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = &positional[i];
    return out;
  }
  // Dereferenced unchecked: whoever passes is_array as false must already know that v is an
  // object.
  const json::Object& object = *v.as_object();
  for (std::size_t m = 0; m < object.text_size(); ++m) {
    const auto& [name, value] = object.text_member(m);
    if (!skip.empty() && name == skip) continue;
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] != name) continue;
      // Found during the scan, so a repeat is reported ahead of a missing field when a record has
      // both.
      if (out[i] != nullptr) return std::unexpected("duplicate field `" + name + "`");
      out[i] = &value;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    // Bit i of the mask frees names[i]. decode_log_entry passes 1 << 4, so just index 4 may stay
    // null, and its reader must test that pointer before using it.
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
  // A nested record has no leading kind, so the whole array is positional: ["order","o",1] read as
  // a PeerRow fails with "invalid length 3".
  if (v.is_array()) return fields_of<N>(v, *v.as_array(), true, names, expectation, optional_mask);
  if (v.is_object()) return fields_of<N>(v, {}, false, names, expectation, optional_mask);
  return std::unexpected(invalid_type(v, expectation));
}

// Nothing is converted: 10.5, the string "1" and 9223372036854775808, one above the signed
// maximum, all fail as an invalid type.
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
// Returns a pointer into v rather than a copy of the array, so v has to outlive its use.
Read<const json::Array*> read_array(const Value& v) {
  if (const json::Array* a = v.as_array()) return a;
  return std::unexpected(invalid_type(v, "a sequence"));
}

// Runs `each` over the elements in order and stops at the first failure, dropping what was
// gathered so far. An empty array gives an empty vector.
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

// Declares `var` from a successful result or returns the error from the enclosing function. It
// expands to several statements, so it can't be the unbraced body of an `if`, and `var` must be
// new in its scope because `var_r` is declared too.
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

// An integer outside 0..255 has the right type but a bad value, so 256 and -1 give "invalid
// value", while 1.5 or a string gives "invalid type". The range test has to come before the cast,
// which would turn 256 into 0.
Read<std::uint8_t> read_bucket(const Value& v) {
  if (auto u = v.as_u64(); u && v.is_u64() && *u <= 255) return static_cast<std::uint8_t>(*u);
  if (v.is_i64() || v.is_u64()) return std::unexpected("invalid value: " + describe(v) + ", expected u8");
  return std::unexpected(invalid_type(v, "u8"));
}

// A pair has an array form only; an object is refused as the wrong type. The length is checked
// before the two elements are indexed.
Read<std::pair<std::string, std::int64_t>> read_key_pair(const Value& v) {
  const json::Array* a = v.as_array();
  if (a == nullptr) return std::unexpected(invalid_type(v, "a tuple of size 2"));
  if (a->size() != 2) return std::unexpected("invalid length " + std::to_string(a->size()) + ", expected a tuple of size 2");
  VELTO_TRY(key, read_text((*a)[0]));
  VELTO_TRY(ver, read_i64((*a)[1]));
  return std::pair{std::move(key), ver};
}

constexpr std::array<std::string_view, 6> kKinds{"digest", "have", "want", "offer", "rows_want", "rows"};

// Expects a kind already checked against kKinds, since the last case is reached without a test.
// Fields are converted in declared order, so with several bad values the earliest declared one is
// reported.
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
    // The extra parentheses keep the comma inside the template arguments from splitting the
    // macro's argument.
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
    // Uses the public decoder, so an entry inside an offer and one read alone obey the same rules.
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
  // The remaining kind is "rows". A new kind needs its own branch above this point as well as an
  // entry in kKinds; with the entry alone it would be read as Rows.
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

// The writer's one shape: an object of named members (a json::Value object keeps them in byte
// order of their names), each value moved in.
struct Member {
  std::string_view name;
  Value value;
};

// Binding to a temporary array lets the braced list set N and leaves its elements movable; the
// elements of a std::initializer_list are const and would have to be copied.
template <std::size_t N>
Value object_of(Member (&&members)[N]) {
  json::Object o;
  for (Member& m : members) o.set(std::string(m.name), std::move(m.value));
  return o;
}

template <class T, class F>
Value array_of(const std::vector<T>& items, F&& each) {
  json::Array a;
  a.reserve(items.size());
  for (const T& item : items) a.push_back(each(item));
  return a;
}

Value encode_peer_row(const PeerRow& p) {
  return object_of({{"type", p.type}, {"id", p.id}, {"seq", p.seq}, {"data", p.data}});
}

Value encode_tombstone(const Tombstone& t) { return object_of({{"type", t.type}, {"id", t.id}, {"seq", t.seq}}); }

// Widened to the unsigned 64-bit form, which is what read_bucket looks for on the way back.
Value encode_bucket(std::uint8_t b) { return Value(static_cast<std::uint64_t>(b)); }

// Written by position, key then version, to match read_key_pair: the pair ("a", 1) becomes
// ["a",1].
Value encode_key_pair(const std::pair<std::string, std::int64_t>& k) {
  return json::Array{Value(k.first), Value(k.second)};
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
  // The pointer is null when an object lacks the member, and points to a JSON null when the member
  // is written that way. Both leave replay_op empty, and the pointer test must come first.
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

// Settles the kind before any other field is looked at, so {"kind":"Digest"} fails as an unknown
// variant and not for its missing fields.
Read<SyncBody> decode_sync_body(const Value& v) {
  const Value* kind = nullptr;
  std::span<const Value> positional;
  const bool is_array = v.is_array();
  if (v.is_object()) {
    const json::Object& object = *v.as_object();
    // Scans all members instead of stopping at the first match, which lets "kind" stand anywhere
    // and exposes a second one.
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
    // Drops the kind, so length errors count the case's own members: ["want"] reports length 0.
    // The empty check above keeps subspan(1) in range, and the span stays valid because it views
    // the array inside v.
    positional = std::span<const Value>(a).subspan(1);
  } else {
    return std::unexpected(invalid_type(v, "internally tagged enum SyncBody"));
  }
  const std::string* word = kind->as_string();
  if (word == nullptr) return std::unexpected(invalid_type(*kind, "variant identifier"));
  bool known = false;
  // The match is exact and case-sensitive. The message below spells the kinds out by hand and has
  // to be kept in step with kKinds.
  for (std::string_view k : kKinds) known = known || k == *word;
  if (!known) {
    return std::unexpected("unknown variant `" + *word +
                           "`, expected one of `digest`, `have`, `want`, `offer`, `rows_want`, `rows`");
  }
  return read_case(*word, v, positional, is_array);
}

Value encode_log_entry(const LogEntry& e) {
  return object_of({{"key", e.key},
                    {"topic", e.topic},
                    {"event_type", e.event_type},
                    {"data", e.data},
                    {"replay_op", e.replay_op ? Value(*e.replay_op) : Value()},
                    {"origin", e.origin},
                    {"sent_at_ms", e.sent_at_ms}});
}

Value encode_sync_body(const SyncBody& body) {
  // One overload per alternative of SyncBody; std::visit won't compile if an added alternative has
  // none. Each "kind" word must equal the one read_case tests for, or the written body won't read
  // back as the same case.
  struct Encode {
    Value operator()(const Digest& d) const {
      return object_of({{"kind", "digest"},
                        {"complete_through", d.complete_through},
                        {"log_count", d.log_count},
                        {"buckets", text_array(d.buckets)}});
    }
    Value operator()(const Have& h) const {
      return object_of({{"kind", "have"},
                        {"buckets", array_of(h.buckets, encode_bucket)},
                        {"keys", array_of(h.keys, encode_key_pair)}});
    }
    Value operator()(const Want& w) const { return object_of({{"kind", "want"}, {"keys", text_array(w.keys)}}); }
    Value operator()(const Offer& f) const {
      return object_of({{"kind", "offer"}, {"entries", array_of(f.entries, encode_log_entry)}});
    }
    Value operator()(const RowsWant& w) const {
      return object_of({{"kind", "rows_want"}, {"from", w.from}, {"since", w.since}, {"until", w.until}});
    }
    Value operator()(const Rows& r) const {
      return object_of({{"kind", "rows"},
                        {"from", r.from},
                        {"since", r.since},
                        {"until", r.until},
                        {"rows", array_of(r.rows, encode_peer_row)},
                        {"tombstones", array_of(r.tombstones, encode_tombstone)},
                        {"next_since", r.next_since},
                        {"done", r.done}});
    }
  };
  return std::visit(Encode{}, body);
}

}  // namespace velto::lansync
