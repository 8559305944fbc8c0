// Identity keys of LAN events and their gossip buckets: pure functions, no store.
//
// A logged event is known on every terminal by one identity key:
//
//   payload "op"                          key
//   "record_staff_drink"                  "record_staff_drink:" + request.id (text)
//   "bump_kitchen_item", "unbump_..."     "kline:" + item_id (text): both toggles of an item share it
//   any other op                          op + ":" + the first of request.idempotency_key (text;
//                                         a non-text one skips client_ref), request.client_ref,
//                                         item_id, order_id, ticket_id (texts)
//
// Only non-empty texts count (an empty one reads as absent). A payload that is not an object, has
// no text "op" or names none of its members yields no key;
// the message id keys such an event. (No key is ever made of the operation alone: two commands
// without identity would otherwise be one duplicate on every terminal.)
//
// Key hash: the first 8 bytes of SHA-256 of the key, big-endian, shifted right once (0 .. 2^63-1);
// the bucket is hash mod 32. A line toggle is a key beginning "kline:"; its bucket contribution
// mixes in its tap time (lan_bucket_contribution).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace velto::store {

inline constexpr std::size_t kDigestBuckets = 32;
inline constexpr std::string_view kLineTogglePrefix = "kline:";

std::optional<std::string> lan_dedup_key_from_payload(const json::Value& payload);
// The key of a message: that of its replay operation when the text parses and yields one, else
// the message id. Never fails.
std::string lan_dedup_key(std::string_view msg_id, const std::optional<std::string>& replay_op);

bool is_line_toggle(std::string_view key);
std::int64_t lan_key_hash(std::string_view key);
inline std::uint32_t lan_key_bucket(std::int64_t hash) { return static_cast<std::uint32_t>(hash & 31); }
// What a row adds (XOR) to its bucket: the hash itself for ver 0, else the first 8 bytes
// (big-endian) of SHA-256 of decimal(hash) + ":" + decimal(ver).
std::uint64_t lan_bucket_contribution(std::int64_t hash, std::int64_t ver);
// The first 8 bytes of SHA-256 of `text`, big-endian.
std::uint64_t sha256_prefix64(std::string_view text);

}  // namespace velto::store
