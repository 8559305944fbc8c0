// The peer message log (`lan_log`): every LAN event this terminal published or accepted, once per
// identity key (core/lan/lan_keys.h), with its digest of 32 buckets, the key lists and entries the
// catch-up trades, and the offer batches.
//
// Guarantees:
// - A plain key is logged once: a second record of it writes nothing and answers false. A line
//   toggle ("kline:" key) is replaced only by a later tap time, or an equal one from a greater
//   origin (byte order); its `ver` is its tap time, every other row's 0.
// - Age is the originator's `sent_at_ms`, the same on every terminal. Retention removes rows sent
//   more than 36 h ago and keeps the 20,000 most recently sent rows; lan_log_accept (the road of
//   every relayed message and offered entry) refuses what is older than 35 h (the retention less an
//   hour of clock margin), and, while the branch holds 20,000 rows, what was sent before its oldest
//   row. So a row one terminal pruned never comes back from a peer to be applied again, and a
//   captured line replayed later is refused. Own events are recorded without the age test.
// - The key is unique across branches: a key logged for one branch is a duplicate for every other.
//
// Everything takes a connection whose store lock the caller holds (inside the caller's transaction
// where there is one); database failures are internal "db: " + SQLite's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/lansync/sync_body.h"

namespace velto::lansync {

inline constexpr std::int64_t kLogRetentionMs = 129'600'000;             // 36 h
inline constexpr std::int64_t kLogAcceptAgeMs = kLogRetentionMs - 3'600'000;  // 35 h
inline constexpr std::int64_t kLogRowCap = 20'000;
inline constexpr std::int64_t kTombstoneRetentionMs = 172'800'000;       // 48 h
inline constexpr std::size_t kMaxKeyBytes = 200;
inline constexpr std::size_t kMaxEntryBytes = 64'000;
// What the escaped text of one catch-up body may take so that its framed "SYNC " line (the body
// inside the envelope, the envelope as a JSON string inside the signed frame) stays under the
// 262,144 bytes a peer reads: the line's own framing and identifiers take the rest.
inline constexpr std::size_t kMaxFramedBody = 262'144 - 4'096;

// The bytes `text` takes once written as the content of a JSON string (quotes, backslashes and
// control characters escaped).
std::size_t json_escaped_size(std::string_view text);

// The tap time a newly published event under `key` carries: now, or for a line toggle one above
// the logged ver when that is not below now. Never fails (a failed read gives now).
std::int64_t lan_log_ver_of(sqlite::Connection& conn, std::string_view key, std::int64_t now);

// Writes the entry for `branch_id` (see the guarantees): true when a row was inserted or replaced.
Result<bool> lan_log_record(sqlite::Connection& conn, std::string_view branch_id, const LogEntry& entry,
                            std::int64_t received_at_ms);
// lan_log_record of a peer's entry after the age tests (false, nothing written, when it is too old).
Result<bool> lan_log_accept(sqlite::Connection& conn, std::string_view branch_id, const LogEntry& entry,
                            std::int64_t now_ms);
// Removes the row of exactly this entry (key, origin and tap time), so the next offer of it is
// logged and applied again; a row replaced meanwhile stays.
Result<void> lan_log_forget(sqlite::Connection& conn, const LogEntry& entry);

Result<std::vector<LogEntry>> lan_log_entries_for_keys(sqlite::Connection& conn, std::string_view branch_id,
                                                       const std::vector<std::string>& keys);
// (key, ver) of the branch's rows in the buckets of `mask` (bit i: bucket i), ascending by key.
Result<std::vector<std::pair<std::string, std::int64_t>>> lan_log_keys_in_buckets(sqlite::Connection& conn,
                                                                                  std::string_view branch_id,
                                                                                  std::uint32_t mask);
// The greater of the branch's pull cursor and its completion mark "lan:complete_through:" + branch.
Result<std::int64_t> lan_complete_through(sqlite::Connection& conn, std::string_view branch_id);
Result<void> lan_set_complete_through(sqlite::Connection& conn, std::string_view branch_id, std::int64_t position,
                                      std::string_view stamp);
Result<Digest> lan_log_digest(sqlite::Connection& conn, std::string_view branch_id);

// Cuts the entries, in order, into offers: an entry whose raw cost (key + data + replay_op + 128)
// passes 64,000 is never offered; a batch closes before its raw cost would pass 160,000 or its
// escaped size kMaxFramedBody. One entry always fits a batch of its own.
std::vector<Offer> lan_log_offer_batches(std::vector<LogEntry> entries);

// Retention (see the guarantees) over all branches, and peer and server tombstones older than
// 48 h; each statement only when the one before succeeded.
Result<void> lan_log_prune(sqlite::Connection& conn, std::int64_t now_ms);

}  // namespace velto::lansync
