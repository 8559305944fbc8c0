#include "core/store/outbox_queries.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/json/json.h"

namespace velto::store {

namespace {


std::string select_items(std::string_view rest, std::string_view cols = OUTBOX_COLS) {
  std::string sql = "SELECT ";
  sql += cols;
  sql += rest;
  return sql;
}

// Reads every row of a prepared, bound statement as an item.
Result<std::vector<OutboxEntry>> read_items(sqlite::Statement& st) {
  std::vector<OutboxEntry> items;
  items.reserve(4);
  for (;;) {
    auto next = read_outbox_row(st);
    if (!next) return fail(std::move(next.error()));
    if (!*next) return items;
    items.push_back(std::move(**next));
  }
}

template <class... A>
Result<std::vector<OutboxEntry>> list(Store& store, const std::string& sql, const A&... args) {
  auto locked = store.store_lock();
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(args...); !b) return fail(sqlite::to_velto_error(b.error()));
  return read_items(*st);
}

std::uint32_t cut_count(std::int64_t n) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, std::numeric_limits<std::uint32_t>::max()));
}

template <class... A>
Result<std::uint32_t> count(Store& store, std::string_view sql, const A&... args) {
  auto locked = store.store_lock();
  auto n = locked.conn().query_one<std::int64_t>(sql, args...);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return cut_count(*n);
}

// Two text columns per row as pairs, or the statement's failure.
Result<std::vector<std::pair<std::string, std::string>>> text_pairs(
    sqlite::DbResult<std::vector<sqlite::RowOf<std::string, std::string>>> rows) {
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(rows->size());
  for (auto& [a, b] : *rows) out.emplace_back(std::move(a), std::move(b));
  return out;
}

}  // namespace

Result<std::vector<OutboxEntry>> outbox_list_open(Store& store) {
  static const std::string sql =
      select_items(" FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' ORDER BY seq ASC");
  return list(store, sql);
}

Result<std::vector<OutboxEntry>> outbox_list_pending(Store& store) {
  static const std::string sql = select_items(" FROM outbox WHERE status IN ('pending','inflight') ORDER BY seq ASC");
  return list(store, sql);
}

Result<std::vector<OutboxEntry>> outbox_list_open_for_till(Store& store, std::string_view till_id) {
  static const std::string sql =
      select_items(" FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND till_id=?1 ORDER BY seq ASC");
  return list(store, sql, till_id);
}

Result<std::vector<OutboxEntry>> outbox_list_open_of_types(Store& store, std::span<const std::string> op_types) {
  if (op_types.empty()) return std::vector<OutboxEntry>{};
  std::string sql = select_items(" FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND op_type IN (");
  for (std::size_t i = 0; i < op_types.size(); ++i) sql += i == 0 ? "?" : ",?";
  sql += ") ORDER BY seq ASC";

  auto locked = store.store_lock();
  // Kept once prepared, one text per count of types (callers ask with a handful of fixed lists).
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  for (std::size_t i = 0; i < op_types.size(); ++i) {
    if (auto b = st->bind(static_cast<int>(i + 1), op_types[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  return read_items(*st);
}

Result<std::vector<OutboxEntry>> outbox_list_open_naming(Store& store, std::string_view op_type, std::string_view text) {
  static const std::string sql = select_items(
      " FROM outbox WHERE status IN ('pending','inflight','dead') AND op_type=?1 AND instr(payload, ?2) > 0 "
      "ORDER BY seq ASC");
  return list(store, sql, op_type, text);
}

Result<std::vector<OutboxEntry>> outbox_due_for_user(Store& store, std::int64_t now_ms,
                                                     const std::optional<std::string>& user_id) {
  if (user_id) {
    static const std::string sql = select_items(
        " FROM outbox WHERE status='pending' AND seq NOT IN " VELTO_OUTBOX_FLYING " AND next_attempt_at<=?1 AND (user_id IS NULL OR user_id=?2) "
        "ORDER BY seq ASC",
        OUTBOX_STORED_COLS);
    return list(store, sql, now_ms, *user_id);
  }
  static const std::string sql =
      select_items(" FROM outbox WHERE status='pending' AND seq NOT IN " VELTO_OUTBOX_FLYING " AND next_attempt_at<=?1 ORDER BY seq ASC",
                   OUTBOX_STORED_COLS);
  return list(store, sql, now_ms);
}

Result<std::vector<OutboxEntry>> outbox_due_page(const StoreLock& locked, std::int64_t now_ms, std::int64_t after_seq,
                                                 std::int64_t last_seq, std::uint32_t limit,
                                                 std::span<const std::string> left_out_tills) {
  constexpr std::size_t kMostLeftOut = 16;
  const std::size_t left_out = std::min(left_out_tills.size(), kMostLeftOut);
  // Walked on (status, seq) from `after_seq` on: the walk ends at the page's last item. The
  // statement's text differs only with the number of tills left out, so few are ever cached.
  std::string sql = select_items(
      " FROM outbox INDEXED BY outbox_status_seq WHERE status='pending' AND seq>?1 AND seq<=?2 "
      "AND next_attempt_at<=?3 AND seq NOT IN " VELTO_OUTBOX_FLYING,
      OUTBOX_STORED_COLS);
  if (left_out > 0) {
    sql += " AND (till_id IS NULL OR till_id NOT IN (";
    for (std::size_t i = 0; i < left_out; ++i) {
      sql += i == 0 ? "?" : ",?";
      sql += std::to_string(i + 5);
    }
    sql += "))";
  }
  sql += " ORDER BY seq ASC LIMIT ?4";
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(after_seq, last_seq, now_ms, static_cast<std::int64_t>(limit)); !b) {
    return fail(sqlite::to_velto_error(b.error()));
  }
  for (std::size_t i = 0; i < left_out; ++i) {
    if (auto b = st->bind(static_cast<int>(i + 5), left_out_tills[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  return read_items(*st);
}

Result<std::vector<OutboxEntry>> outbox_due_page(Store& store, std::int64_t now_ms, std::int64_t after_seq,
                                                 std::int64_t last_seq, std::uint32_t limit,
                                                 std::span<const std::string> left_out_tills) {
  auto locked = store.store_lock();
  return outbox_due_page(locked, now_ms, after_seq, last_seq, limit, left_out_tills);
}

Result<bool> outbox_pending_beyond(const StoreLock& locked, std::int64_t after_seq, std::int64_t last_seq,
                                   std::span<const std::string> held_tills) {
  constexpr std::size_t kMostHeld = 16;
  if (held_tills.size() > kMostHeld) return true;
  // The tills are walked on (till_id, status, seq) one seek each, not item by item.
  std::string sql =
      "WITH RECURSIVE tills(id) AS ("
      "SELECT (SELECT till_id FROM outbox WHERE till_id IS NOT NULL ORDER BY till_id LIMIT 1) UNION ALL "
      "SELECT (SELECT till_id FROM outbox WHERE till_id>tills.id ORDER BY till_id LIMIT 1) FROM tills "
      "WHERE tills.id IS NOT NULL) "
      "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id IS NULL AND status='pending' AND seq>?1 AND seq<=?2 AND seq NOT IN " VELTO_OUTBOX_FLYING ") "
      "OR EXISTS(SELECT 1 FROM tills WHERE tills.id IS NOT NULL";
  if (!held_tills.empty()) {
    sql += " AND tills.id NOT IN (";
    for (std::size_t i = 0; i < held_tills.size(); ++i) {
      sql += i == 0 ? "?" : ",?";
      sql += std::to_string(i + 3);
    }
    sql += ")";
  }
  sql += " AND EXISTS(SELECT 1 FROM outbox WHERE till_id=tills.id AND status='pending' AND seq>?1 AND seq<=?2 AND seq NOT IN " VELTO_OUTBOX_FLYING "))";
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  if (auto b = st->bind_all(after_seq, last_seq); !b) return fail(sqlite::to_velto_error(b.error()));
  for (std::size_t i = 0; i < held_tills.size(); ++i) {
    if (auto b = st->bind(static_cast<int>(i + 3), held_tills[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  auto step = st->step();
  if (!step) return fail(sqlite::to_velto_error(step.error()));
  if (*step == sqlite::Step::done) return true;
  auto any = st->template row<std::int64_t>();
  if (!any) return fail(sqlite::to_velto_error(any.error()));
  const bool beyond = *any != 0;
  st->reset();
  return beyond;
}

Result<std::int64_t> outbox_last_seq(Store& store) {
  auto locked = store.store_lock();
  auto n = locked.conn().query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM outbox");
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return *n;
}

std::int64_t outbox_last_pending_seq(Store& store) {
  std::int64_t last = 0;
  if (auto pending = outbox_list_pending(store)) {
    for (const OutboxEntry& e : *pending) last = std::max(last, e.seq);
  }
  return last;
}

Result<std::vector<std::pair<OutboxEntry, std::string>>> outbox_list_refused(Store& store) {
  static const std::string sql = select_items(
      ",refused_cap FROM outbox    WHERE status='dead' AND refused_cap IS NOT NULL ORDER BY seq ASC");
  auto locked = store.store_lock();
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  std::vector<std::pair<OutboxEntry, std::string>> out;
  for (;;) {
    auto next = read_outbox_row(*st);
    if (!next) return fail(std::move(next.error()));
    if (!*next) return out;
    auto cap = st->column_text(18);
    if (!cap) return fail(sqlite::to_velto_error(cap.error()));
    out.emplace_back(std::move(**next), std::move(*cap));
  }
}

Result<std::optional<OutboxEntry>> outbox_queued_item(Store& store, std::string_view id) {
  static const std::string sql = select_items(" FROM outbox WHERE id=?1 AND status IN ('pending','inflight')");
  auto items = list(store, sql, id);
  if (!items) return fail(std::move(items.error()));
  if (items->empty()) return std::optional<OutboxEntry>{};
  return std::optional<OutboxEntry>(std::move(items->front()));
}

Result<std::optional<std::int64_t>> outbox_open_seq_of(const StoreLock& locked, std::string_view id) {
  auto r = locked.conn().query_optional<std::int64_t>(
      "SELECT seq FROM outbox WHERE id=?1 AND status IN ('pending','inflight','dead') AND status<>'acked'", id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return *r;
}

Result<std::optional<std::int64_t>> outbox_open_seq_of(Store& store, std::string_view id) {
  auto locked = store.store_lock();
  return outbox_open_seq_of(locked, id);
}

Result<std::optional<std::string>> outbox_op_type_of(Store& store, std::string_view id) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_optional<std::string>("SELECT op_type FROM outbox WHERE id=?1", id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return std::move(*r);
}

Result<std::optional<std::string>> outbox_status_of(Store& store, std::int64_t seq) {
  auto locked = store.store_lock();
  auto r = locked.conn().query_optional<std::string>("SELECT " VELTO_OUTBOX_STATUS " FROM outbox WHERE seq=?1", seq);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return std::move(*r);
}

Result<std::uint32_t> outbox_pending_count(Store& store) {
  return count(store, "SELECT COUNT(*) FROM outbox WHERE status IN ('pending','inflight')");
}

Result<std::uint32_t> outbox_dead_count(Store& store) {
  return count(store, "SELECT COUNT(*) FROM outbox WHERE status = 'dead'");
}

Result<std::vector<std::pair<std::string, std::string>>> outbox_open_entities(Store& store) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string, std::string>(
      "SELECT entity_type, entity_id FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' "
      "AND entity_type IS NOT NULL AND entity_id IS NOT NULL");
  return text_pairs(std::move(rows));
}

Result<OpenCounts> outbox_open_counts_of(Store& store, const std::optional<std::vector<std::string_view>>& op_types) {
  if (op_types && op_types->empty()) return OpenCounts{};
  auto locked = store.store_lock();
  auto n = op_types ? [&] {
    // The types travel as one bound JSON array: the statement's text stays one.
    json::Array names;
    for (std::string_view t : *op_types) names.emplace_back(std::string(t));
    return locked.conn().query_one<std::int64_t, std::int64_t>(
        "SELECT COALESCE(SUM(status<>'dead'), 0), COALESCE(SUM(status='dead'), 0) FROM outbox "
        "WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND op_type IN (SELECT value FROM json_each(?1))",
        json::to_string(json::Value(std::move(names))));
  }()
                    : locked.conn().query_one<std::int64_t, std::int64_t>(
                          "SELECT COALESCE(SUM(status<>'dead'), 0), COALESCE(SUM(status='dead'), 0) FROM outbox "
                          "WHERE status IN ('pending','inflight','dead') AND status<>'acked'");
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  const auto& [queued, dead] = *n;
  return OpenCounts{cut_count(queued), cut_count(dead)};
}

Result<std::vector<OpenTypeCount>> outbox_open_counts_by_type(Store& store) {
  // A skip over the index from one (status, type) to the next, each pair counted alone. One
  // GROUP BY over the same index costs about three times as much on a queue of 10,000: it reads
  // and compares both columns of every item to find where a group ends.
  // An item in flight keeps the status "pending", its seq among the items on their way: those few
  // (a batch at most) are counted by type from that table and taken off the pending counts.
  static constexpr std::string_view kStatuses[] = {"dead", "inflight", "pending"};
  auto locked = store.store_lock();
  auto& conn = locked.conn();
  auto flying = conn.query_all<std::string, std::int64_t>(
      "SELECT op_type, COUNT(*) FROM outbox WHERE seq IN " VELTO_OUTBOX_FLYING " AND status='pending' GROUP BY op_type "
      "ORDER BY op_type");
  if (!flying) return fail(sqlite::to_velto_error(flying.error()));
  const auto in_flight = [&](const std::string& type) -> std::int64_t {
    for (const auto& [t, n] : *flying) {
      if (t == type) return n;
    }
    return 0;
  };
  std::vector<OpenTypeCount> out;
  for (std::string_view status : kStatuses) {
    if (status == "inflight") {
      for (const auto& [type, n] : *flying) out.push_back(OpenTypeCount{std::string(status), type, cut_count(n)});
      continue;
    }
    std::optional<std::string> type;
    for (bool first = true;; first = false) {
      auto next =
          first ? conn.query_one<std::optional<std::string>>(
                      "SELECT MIN(op_type) FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND status=?1",
                      status)
                : conn.query_one<std::optional<std::string>>(
                      "SELECT MIN(op_type) FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND status=?1 "
                      "AND op_type>?2",
                      status, *type);
      if (!next) return fail(sqlite::to_velto_error(next.error()));
      type = std::move(*next);
      if (!type) break;
      auto n = conn.query_one<std::int64_t>(
          "SELECT COUNT(*) FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND status=?1 AND op_type=?2",
          status, *type);
      if (!n) return fail(sqlite::to_velto_error(n.error()));
      const std::int64_t waiting = status == "pending" ? *n - in_flight(*type) : *n;
      if (waiting > 0) out.push_back(OpenTypeCount{std::string(status), *type, cut_count(waiting)});
    }
  }
  return out;
}

Result<std::vector<std::pair<std::string, std::string>>> outbox_blocked_by_dead(Store& store) {
  // Read from the dead items outwards, never by walking what waits: the dependants of each dead
  // item through the dependency index, and the waiting items of each till after its first dead
  // opening through (till_id, status, seq). With no dead item both halves find nothing at once,
  // however long the queue; the join order is fixed so that the planner never starts from the
  // waiting items.
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string, std::string>(
      "SELECT o.id, o.op_type FROM outbox o WHERE o.seq IN ("
      "SELECT b.seq FROM outbox d INDEXED BY outbox_status_seq CROSS JOIN outbox b INDEXED BY outbox_depends_till "
      "ON b.depends_on_seq=d.seq WHERE d.status='dead' AND b.status IN ('pending','inflight') "
      "UNION "
      "SELECT b.seq FROM (SELECT till_id, MIN(seq) AS first FROM outbox INDEXED BY outbox_status_seq "
      "WHERE status='dead' AND op_type IN ('open_till','open_shift') AND till_id IS NOT NULL GROUP BY till_id) e "
      "CROSS JOIN outbox b INDEXED BY outbox_till_seq "
      "ON b.till_id=e.till_id AND b.status IN ('pending','inflight') AND b.seq>e.first) "
      "ORDER BY o.seq ASC");
  return text_pairs(std::move(rows));
}

namespace {

// The seqs of the dead items' dependants that the count's first half may have left out: every
// dependant of a dead item that is no till's opening; of a dead opening, those in no till, in
// another till or in its own till before it, each set one range of (depends_on_seq, till_id, seq).
// The opening's own till's items after it (in the core's queue, every sale of the till) are the
// first half's and are never visited.
const std::string& dead_dependants_beyond_openings() {
  static const std::string sql = [] {
    const std::string dependants =
        "SELECT b.seq FROM outbox d INDEXED BY outbox_status_seq CROSS JOIN outbox b INDEXED BY outbox_depends_till "
        "ON b.depends_on_seq=d.seq";
    const std::string opening = "d.op_type IN ('open_till','open_shift') AND d.till_id IS NOT NULL";
    const std::string of_opening = " WHERE d.status='dead' AND " + opening;
    return dependants + " WHERE d.status='dead' AND NOT (" + opening + ") UNION ALL " + dependants +
           " AND b.till_id IS NULL" + of_opening + " UNION ALL " + dependants + " AND b.till_id<d.till_id" +
           of_opening + " UNION ALL " + dependants + " AND b.till_id=d.till_id AND b.seq<d.seq" + of_opening +
           " UNION ALL " + dependants + " AND b.till_id>d.till_id" + of_opening;
  }();
  return sql;
}

}  // namespace

Result<BlockedByDead> outbox_blocked_by_dead_count(Store& store) {
  // The same two halves as outbox_blocked_by_dead, counted in the indexes: the items after a
  // till's first dead opening as a range of (till_id, status, seq), no row read; then the
  // dependants of dead items that the first half did not count, found from the dead items
  // outwards (dead_dependants_beyond_openings), each checked for a dead opening of its till before
  // it. The closing items are few: each is looked up by type and checked alone.
  static const std::string sql =
      "SELECT "
      "(SELECT COUNT(*) FROM (SELECT till_id, MIN(seq) AS first FROM outbox INDEXED BY outbox_status_seq "
      "WHERE status='dead' AND op_type IN ('open_till','open_shift') AND till_id IS NOT NULL GROUP BY till_id) e "
      "CROSS JOIN outbox b INDEXED BY outbox_till_seq "
      "ON b.till_id=e.till_id AND b.status IN ('pending','inflight') AND b.seq>e.first) "
      "+ (SELECT COUNT(*) FROM outbox b WHERE b.seq IN (" +
      dead_dependants_beyond_openings() +
      ") AND b.status IN ('pending','inflight') "
      "AND NOT (b.till_id IS NOT NULL AND EXISTS(SELECT 1 FROM outbox e INDEXED BY outbox_till_seq "
      "WHERE e.till_id=b.till_id AND e.status='dead' AND e.seq<b.seq AND e.op_type IN ('open_till','open_shift')))), "
      "EXISTS(SELECT 1 FROM outbox b INDEXED BY outbox_open_by_type WHERE b.status IN ('pending','inflight','dead') AND b.status<>'acked' "
      "AND b.status IN ('pending','inflight') AND b.op_type IN ('close_till','close_shift') "
      "AND ((b.depends_on_seq IS NOT NULL AND EXISTS(SELECT 1 FROM outbox d WHERE d.seq=b.depends_on_seq "
      "AND d.status='dead')) "
      "OR (b.till_id IS NOT NULL AND EXISTS(SELECT 1 FROM outbox e INDEXED BY outbox_till_seq "
      "WHERE e.till_id=b.till_id AND e.status='dead' AND e.seq<b.seq AND e.op_type IN ('open_till','open_shift')))))";
  auto locked = store.store_lock();
  auto n = locked.conn().query_one<std::int64_t, std::int64_t>(sql);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  const auto& [held, closes] = *n;
  return BlockedByDead{cut_count(held), closes != 0};
}

namespace {

Result<std::uint32_t> count_on(sqlite::Connection& conn, std::string_view sql, const auto&... args) {
  auto n = conn.query_one<std::int64_t>(sql, args...);
  if (!n) return fail(sqlite::to_velto_error(n.error()));
  return cut_count(*n);
}

// Whether the item `entry` depends on still waits, is on its way or is dead.
Result<bool> dependency_holds_back(sqlite::Connection& conn, const OutboxEntry& entry) {
  if (!entry.depends_on_seq) return false;
  auto status = conn.query_optional<std::string>("SELECT status FROM outbox WHERE seq=?1", *entry.depends_on_seq);
  if (!status) return fail(sqlite::to_velto_error(status.error()));
  return *status && (**status == "dead" || **status == "pending" || **status == "inflight");
}

Result<bool> till_blockers_on(sqlite::Connection& conn, const OutboxEntry& entry, bool count_inflight = true,
                              bool dependency = true) {
  if (dependency) {
    auto held = dependency_holds_back(conn, entry);
    if (!held || *held) return held;
  }
  if (!entry.till_id) return false;
  // Waiting or in flight, or a dead opening of the till: one seek on (till_id, status, seq) per
  // status (an item in flight keeps the status "pending"). With the statuses under an OR, SQLite
  // walks every item the till ever had; as an IN list, it builds a temporary table of the
  // statuses on every run, which cost more than the search itself on the drain's path. Past the
  // items in flight, the walk reads the rows of those before the first waiting one: a batch at most.
  auto n = count_on(conn,
                    count_inflight
                        ? "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='pending' AND seq<?2) "
                          "OR EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='dead' AND seq<?2 "
                          "AND op_type IN ('open_till','open_shift'))"
                        : "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='pending' AND seq<?2 "
                          "AND seq NOT IN " VELTO_OUTBOX_FLYING ") "
                          "OR EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='dead' AND seq<?2 "
                          "AND op_type IN ('open_till','open_shift'))",
                    *entry.till_id, entry.seq);
  if (!n) return fail(std::move(n.error()));
  return *n > 0;
}

// The drain's check of a batch item, whose inflight marks are written once the batch is filled:
// see outbox_till_blockers_in_batch.
Result<bool> batch_blockers_on(sqlite::Connection& conn, const OutboxEntry& entry, const BatchTillCheck& check) {
  if (!check.dependency_acked) {
    auto held = dependency_holds_back(conn, entry);
    if (!held || *held) return held;
  }
  if (!entry.till_id) return false;
  if (!check.batch_last && check.any_inflight && check.any_dead_opening) {
    return till_blockers_on(conn, entry, true, /*dependency=*/false);
  }
  // The batch's items of the till are still pending here; none stood waiting before the first of
  // them, and any between two of them would have held the later one back, so what is left to
  // find waits between the batch's last item of the till and this one.
  const std::int64_t after = check.batch_last.value_or(-1);
  auto pending = count_on(conn, "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='pending' AND seq>?3 AND seq<?2 "
                          "AND seq NOT IN " VELTO_OUTBOX_FLYING ")",
                          *entry.till_id, entry.seq, after);
  if (!pending) return fail(std::move(pending.error()));
  if (*pending > 0) return true;
  if (!check.batch_last && check.any_inflight) {
    auto inflight = count_on(conn, "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='pending' AND seq<?2 AND seq IN " VELTO_OUTBOX_FLYING ")",
                             *entry.till_id, entry.seq);
    if (!inflight) return fail(std::move(inflight.error()));
    if (*inflight > 0) return true;
  }
  if (!check.any_dead_opening) return false;
  auto dead = count_on(conn,
                       "SELECT EXISTS(SELECT 1 FROM outbox WHERE till_id=?1 AND status='dead' AND seq<?2 "
                       "AND op_type IN ('open_till','open_shift'))",
                       *entry.till_id, entry.seq);
  if (!dead) return fail(std::move(dead.error()));
  return *dead > 0;
}

Result<bool> till_sales_pending_on(sqlite::Connection& conn, std::string_view till_id, std::int64_t seq) {
  auto n = count_on(conn,
                    "SELECT COUNT(*) FROM outbox WHERE status IN ('pending','inflight') AND till_id=?1 AND seq<>?2 AND "
                    "(?2 < 0 OR seq < ?2) AND op_type NOT IN ('open_till','open_shift','close_till','close_shift')",
                    till_id, seq);
  if (!n) return fail(std::move(n.error()));
  return *n > 0;
}

}  // namespace

Result<bool> outbox_till_blockers_before(Store& store, const OutboxEntry& entry) {
  auto locked = store.store_lock();
  return till_blockers_on(locked.conn(), entry);
}

Result<bool> outbox_till_blockers_before(const StoreLock& locked, const OutboxEntry& entry) {
  return till_blockers_on(locked.conn(), entry);
}

Result<bool> outbox_till_blockers_before_past_inflight(const StoreLock& locked, const OutboxEntry& entry) {
  return till_blockers_on(locked.conn(), entry, false);
}

Result<bool> outbox_till_blockers_in_batch(const StoreLock& locked, const OutboxEntry& entry,
                                           const BatchTillCheck& check) {
  return batch_blockers_on(locked.conn(), entry, check);
}

Result<BatchOutlook> outbox_batch_outlook(const StoreLock& locked) {
  // Two seeks: the items on their way (the drain lands a commit's acknowledged items before it
  // fills the next batch, so any left are in flight), and the dead openings' range of (status,
  // op_type).
  auto r = locked.conn().query_one<std::int64_t, std::int64_t>(
      "SELECT EXISTS(SELECT 1 FROM temp.outbox_flying), "
      "EXISTS(SELECT 1 FROM outbox INDEXED BY outbox_open_by_type WHERE status<>'acked' AND status='dead' "
      "AND op_type IN ('open_till','open_shift'))");
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  const auto& [inflight, dead_opening] = *r;
  return BatchOutlook{inflight != 0, dead_opening != 0};
}

Result<bool> outbox_till_sales_pending(Store& store, std::string_view till_id, std::int64_t seq) {
  auto locked = store.store_lock();
  return till_sales_pending_on(locked.conn(), till_id, seq);
}

Result<bool> outbox_till_sales_pending(const StoreLock& locked, std::string_view till_id, std::int64_t seq) {
  return till_sales_pending_on(locked.conn(), till_id, seq);
}

Result<std::vector<std::pair<std::string, std::string>>> outbox_pending_payloads_of_types(
    const StoreLock& locked, std::span<const std::string_view> op_types) {
  std::vector<std::pair<std::string, std::string>> out;
  if (op_types.empty()) return out;
  // The open-items term first, so that the open items' type index serves it (dead ones left out after).
  std::string sql =
      "SELECT op_type, payload FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND status<>'dead' "
      "AND op_type IN (";
  for (std::size_t i = 0; i < op_types.size(); ++i) sql += i == 0 ? "?" : ",?";
  sql += ") ORDER BY seq ASC";
  auto st = locked.conn().prepare_cached(sql);
  if (!st) return fail(sqlite::to_velto_error(st.error()));
  for (std::size_t i = 0; i < op_types.size(); ++i) {
    if (auto b = st->bind(static_cast<int>(i + 1), op_types[i]); !b) return fail(sqlite::to_velto_error(b.error()));
  }
  for (;;) {
    auto step = st->step();
    if (!step) return fail(sqlite::to_velto_error(step.error()));
    if (*step == sqlite::Step::done) break;
    auto row = st->template row<std::string, std::string>();
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    out.emplace_back(std::move(std::get<0>(*row)), std::move(std::get<1>(*row)));
  }
  return out;
}

Result<std::optional<std::string>> outbox_open_payload_of(const StoreLock& locked, std::string_view id) {
  auto r = locked.conn().query_optional<std::string>(
      "SELECT payload FROM outbox WHERE id=?1 AND status IN ('pending','inflight','dead') AND status<>'acked'", id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return std::move(*r);
}

}  // namespace velto::store
