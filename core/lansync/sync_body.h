// Catch-up messages: the one body of a catch-up envelope, as a tagged record of six kinds, with the
// row and log records it carries. Pure: no store, no clock.
//
//   kind          case      members (declared order)                                   says
//   "digest"      Digest    complete_through, log_count, buckets                        my log's summary, my completion position
//   "have"        Have      buckets, keys                                               the buckets that differed, my keys and versions there
//   "want"        Want      keys                                                        send me these log entries
//   "offer"       Offer     entries                                                     log entries you lack or hold older
//   "rows_want"   RowsWant  from, since, until                                          rows and deletions in (since, until], window from `from`
//   "rows"        Rows      from, since, until, rows, tombstones, next_since, done      one page of them
//
// Written (encode_sync_body) as a JSON object whose members, nested ones included, stand in byte
// order of their names, "kind" beside the case's members; every member always written, a log
// entry's replay_op as null when it has none. Read (decode_sync_body) from that object with the
// members in any order (unknown ones skipped without a look at their value, a repeat fails, an
// absent one fails) or from the positional array [kind, members...] of exactly the case's length.
// Integers must be JSON integers within signed 64 bits; have.buckets bytes 0..255; each have key an
// array [text, integer]. A PeerRow (type, id, seq, data as JSON text in a string), Tombstone
// (type, id, seq) and LogEntry (key, topic, event_type, data, replay_op, origin, sent_at_ms;
// replay_op may be absent or null) read by the same rules.
//
// Read failures carry one text naming the cause (see sync_body_test.cpp's table):
//   "missing field `kind`", "duplicate field `keys`", "unknown variant `Digest`, expected one of ...",
//   "invalid type: null, expected internally tagged enum SyncBody",
//   "invalid length 1, expected struct variant SyncBody::Want with 1 element",
//   "invalid length 3, expected struct PeerRow with 4 elements", ...
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value.h"

namespace velto::lansync {

struct LogEntry {
  std::string key;
  std::string topic;
  std::string event_type;
  std::string data;                      // JSON text
  std::optional<std::string> replay_op;  // JSON text of a mirrored command
  std::string origin;                    // publishing device id
  std::int64_t sent_at_ms = 0;           // the originator's clock; a toggle's tap time
  bool operator==(const LogEntry&) const = default;
};

struct PeerRow {
  std::string type;
  std::string id;
  std::int64_t seq = 0;
  std::string data;  // JSON text
  bool operator==(const PeerRow&) const = default;
};

struct Tombstone {
  std::string type;
  std::string id;
  std::int64_t seq = 0;
  bool operator==(const Tombstone&) const = default;
};

struct Digest {
  std::int64_t complete_through = 0;
  std::int64_t log_count = 0;
  std::vector<std::string> buckets;
  bool operator==(const Digest&) const = default;
};
struct Have {
  std::vector<std::uint8_t> buckets;
  std::vector<std::pair<std::string, std::int64_t>> keys;
  bool operator==(const Have&) const = default;
};
struct Want {
  std::vector<std::string> keys;
  bool operator==(const Want&) const = default;
};
struct Offer {
  std::vector<LogEntry> entries;
  bool operator==(const Offer&) const = default;
};
struct RowsWant {
  std::int64_t from = 0;
  std::int64_t since = 0;
  std::int64_t until = 0;
  bool operator==(const RowsWant&) const = default;
};
struct Rows {
  std::int64_t from = 0;
  std::int64_t since = 0;
  std::int64_t until = 0;
  std::vector<PeerRow> rows;
  std::vector<Tombstone> tombstones;
  std::int64_t next_since = 0;
  bool done = false;
  bool operator==(const Rows&) const = default;
};

using SyncBody = std::variant<Digest, Have, Want, Offer, RowsWant, Rows>;

json::Value encode_log_entry(const LogEntry& entry);
json::Value encode_sync_body(const SyncBody& body);
std::expected<SyncBody, std::string> decode_sync_body(const json::Value& value);
std::expected<LogEntry, std::string> decode_log_entry(const json::Value& value);

}  // namespace velto::lansync
