#include "core/lansync/lan_log.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/json/writer.h"
#include "base/sqlite/db_error.h"
#include "core/store/lan_keys.h"
#include "core/ledger/rows.h"

namespace velto::lansync {
namespace {

constexpr std::string_view kMarkPrefix = "lan:complete_through:";

std::optional<std::int64_t> signed_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::size_t json_escaped_size(std::string_view text) {
  std::size_t n = text.size();
  for (unsigned char c : text) {
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      n += 1;
    } else if (c < 0x20) {
      n += 5;
    }
  }
  return n;
}

std::int64_t lan_log_ver_of(sqlite::Connection& conn, std::string_view key, std::int64_t now) {
  if (!store::is_line_toggle(key)) return now;
  auto ver = conn.query_optional<std::int64_t>("SELECT ver FROM lan_log WHERE key=?1", key);
  if (!ver || !*ver) return now;
  const std::int64_t held = **ver;
  return held < now ? now : held + 1;
}

Result<bool> lan_log_record(sqlite::Connection& conn, std::string_view branch_id, const LogEntry& e,
                            std::int64_t received_at_ms) {
  const bool toggle = store::is_line_toggle(e.key);
  const std::int64_t hash = store::lan_key_hash(e.key);
  const std::int64_t ver = toggle ? e.sent_at_ms : 0;
  constexpr std::string_view kInsert =
      "INSERT INTO lan_log(key, branch_id, topic, event_type, data, replay_op, origin, sent_at_ms, received_at_ms, "
      "hash, ver) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11) ";
  static const std::string kToggle = std::string(kInsert) +
      "ON CONFLICT(key) DO UPDATE SET topic=excluded.topic, event_type=excluded.event_type, data=excluded.data, "
      "replay_op=excluded.replay_op, origin=excluded.origin, sent_at_ms=excluded.sent_at_ms, "
      "received_at_ms=excluded.received_at_ms, ver=excluded.ver "
      "WHERE excluded.sent_at_ms > lan_log.sent_at_ms "
      "OR (excluded.sent_at_ms = lan_log.sent_at_ms AND excluded.origin > lan_log.origin)";
  static const std::string kPlain = std::string(kInsert) + "ON CONFLICT(key) DO NOTHING";
  auto n = conn.execute(toggle ? kToggle : kPlain, e.key, branch_id, e.topic, e.event_type, e.data, e.replay_op,
                        e.origin, e.sent_at_ms, received_at_ms, hash, ver);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return *n > 0;
}

Result<bool> lan_log_accept(sqlite::Connection& conn, std::string_view branch_id, const LogEntry& e,
                            std::int64_t now_ms) {
  if (e.sent_at_ms < now_ms - kLogAcceptAgeMs) return false;
  auto oldest = conn.query_one<std::optional<std::int64_t>>(
      "SELECT MIN(sent_at_ms) FROM lan_log WHERE branch_id=?1", branch_id);
  if (!oldest) return fail(sqlite::to_velto_error(oldest.error()));
  if (const std::optional<std::int64_t>& min = *oldest; min && e.sent_at_ms < *min) {
    auto count = conn.query_one<std::int64_t>("SELECT COUNT(*) FROM lan_log WHERE branch_id=?1", branch_id);
    if (!count) return fail(sqlite::to_velto_error(count.error()));
    if (*count >= kLogRowCap) return false;
  }
  return lan_log_record(conn, branch_id, e, now_ms);
}

Result<void> lan_log_forget(sqlite::Connection& conn, const LogEntry& e) {
  auto n = conn.execute("DELETE FROM lan_log WHERE key=?1 AND origin=?2 AND sent_at_ms=?3", e.key, e.origin,
                        e.sent_at_ms);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return {};
}

Result<std::vector<LogEntry>> lan_log_entries_for_keys(sqlite::Connection& conn, std::string_view branch_id,
                                                       const std::vector<std::string>& keys) {
  std::vector<LogEntry> out;
  for (const std::string& key : keys) {
    auto row = conn.query_optional<std::string, std::string, std::string, std::string, std::optional<std::string>,
                                   std::string, std::int64_t>(
        "SELECT key, topic, event_type, data, replay_op, origin, sent_at_ms FROM lan_log WHERE branch_id=?1 AND key=?2",
        branch_id, key);
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    if (!*row) continue;
    auto& [k, topic, event_type, data, replay_op, origin, sent] = **row;
    out.push_back(LogEntry{std::move(k), std::move(topic), std::move(event_type), std::move(data),
                           std::move(replay_op), std::move(origin), sent});
  }
  return out;
}

Result<std::vector<std::pair<std::string, std::int64_t>>> lan_log_keys_in_buckets(sqlite::Connection& conn,
                                                                                  std::string_view branch_id,
                                                                                  std::uint32_t mask) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (std::int64_t b = 0; b < 32; ++b) {
    if ((mask & (std::uint32_t{1} << b)) == 0) continue;
    // The bucket index (branch_id, hash & 31, key) serves each bucket in key order.
    auto rows = conn.query_all<std::string, std::int64_t>(
        "SELECT key, ver FROM lan_log WHERE branch_id=?1 AND (hash & 31)=?2 ORDER BY key", branch_id, b);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (auto& [key, ver] : *rows) out.emplace_back(std::move(key), ver);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

Result<std::int64_t> lan_complete_through(sqlite::Connection& conn, std::string_view branch_id) {
  auto cursor = ledger::read_sync_cursor(ledger::LedgerConn{conn, SystemClock::instance()}, branch_id);
  if (!cursor) return fail(std::move(cursor.error()));
  auto mark = conn.query_optional<std::optional<std::string>>("SELECT v FROM kv WHERE k=?1",
                                                              std::string(kMarkPrefix) + std::string(branch_id));
  if (!mark) return fail(sqlite::to_velto_error(mark.error()));
  std::int64_t m = 0;
  if (*mark && **mark) m = signed_decimal(***mark).value_or(0);
  return std::max(*cursor, m);
}

Result<void> lan_set_complete_through(sqlite::Connection& conn, std::string_view branch_id, std::int64_t position,
                                      std::string_view stamp) {
  auto n = conn.execute(
      "INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(k) DO UPDATE SET v=excluded.v, updated_at=excluded.updated_at",
      std::string(kMarkPrefix) + std::string(branch_id), std::to_string(position), stamp);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return {};
}

Result<Digest> lan_log_digest(sqlite::Connection& conn, std::string_view branch_id) {
  std::array<std::uint64_t, store::kDigestBuckets> acc{};
  std::int64_t count = 0;
  auto st = conn.prepare_cached("SELECT hash, ver FROM lan_log WHERE branch_id=?1");
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(branch_id); !b) return fail(sqlite::to_velto_error(b.error()));
  for (;;) {
    auto s = st->step();
    if (!s) return fail(sqlite::to_velto_error(s.error()));
    if (*s == sqlite::Step::done) break;
    auto row = st->row<std::int64_t, std::int64_t>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    const auto [hash, ver] = *row;
    acc[store::lan_key_bucket(hash)] ^= store::lan_bucket_contribution(hash, ver);
    ++count;
  }
  auto ct = lan_complete_through(conn, branch_id);
  if (!ct) return fail(std::move(ct.error()));
  Digest d{*ct, count, {}};
  d.buckets.reserve(acc.size());
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint64_t v : acc) {
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 15];
    d.buckets.push_back(std::move(s));
  }
  return d;
}

std::vector<Offer> lan_log_offer_batches(std::vector<LogEntry> entries) {
  constexpr std::size_t kBatchCost = 160'000;
  constexpr std::size_t kBodyFrame = 64;  // {"entries":[...],"kind":"offer"} and the commas' slack
  std::vector<Offer> out;
  Offer batch;
  std::size_t cost = 0;
  std::size_t framed = kBodyFrame;
  for (LogEntry& e : entries) {
    const std::size_t c = e.key.size() + e.data.size() + (e.replay_op ? e.replay_op->size() : 0) + 128;
    if (c > kMaxEntryBytes) continue;
    const std::size_t f = json_escaped_size(json::to_string(encode_log_entry(e))) + 1;
    if (!batch.entries.empty() && (cost + c > kBatchCost || framed + f > kMaxFramedBody)) {
      out.push_back(std::move(batch));
      batch = Offer{};
      cost = 0;
      framed = kBodyFrame;
    }
    cost += c;
    framed += f;
    batch.entries.push_back(std::move(e));
  }
  if (!batch.entries.empty()) out.push_back(std::move(batch));
  return out;
}

Result<void> lan_log_prune(sqlite::Connection& conn, std::int64_t now_ms) {
  if (auto r = conn.execute("DELETE FROM lan_log WHERE sent_at_ms < ?1", now_ms - kLogRetentionMs); !r) {
    return fail(sqlite::to_velto_error(r.error()));
  }
  if (auto r = conn.execute(
          "DELETE FROM lan_log WHERE sent_at_ms < (SELECT sent_at_ms FROM lan_log ORDER BY sent_at_ms DESC "
          "LIMIT 1 OFFSET ?1)",
          kLogRowCap - 1);
      !r) {
    return fail(sqlite::to_velto_error(r.error()));
  }
  if (auto r = conn.execute("DELETE FROM sync_tombstones WHERE recorded_at < ?1", now_ms - kTombstoneRetentionMs); !r) {
    return fail(sqlite::to_velto_error(r.error()));
  }
  return {};
}

}  // namespace velto::lansync
