/*
 * Merges a page of rows and deletions received from a peer into the local database. Each row
 * passes through common checks on window, type, size and identity, and is then routed by type to
 * the ledger tables or to sync_rows. Both routes give way to work queued in the outbox and compare
 * sequence numbers, so a replayed or late page does not overwrite newer data. The per-item helpers
 * return three outcomes: true for a change, false for a skip, an error for a database failure.
 * Only true adds to the views reported as changed, and an error stops the page with earlier writes
 * left for the caller's rollback.
 */
#include "core/lansync/peer_rows.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/json/reader.h"
#include "base/sqlite/db_error.h"
#include "base/time/clock.h"
#include "core/ledger/resolve.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/store/names.h"
#include "core/sync/event_views.h"

namespace velto::lansync {
namespace {

namespace row = store::row;

// A type found neither here nor in the ledger tables is skipped for rows and deletions alike. Keep
// the array size equal to the number of entries: a larger size would leave empty names at the end,
// and an empty type would then match.
constexpr std::array<std::string_view, 22> kSyncedTypes{row::bundle,          row::device,
                                                        row::teller,          row::booking,
                                                        row::category,        row::discount,
                                                        row::delivery,        row::customer,
                                                        row::menu_item,       row::deal_rule,
                                                        row::ingredient,      row::addon_item,
                                                        row::floor_table,     row::open_ticket,
                                                        row::staff_drink,     row::floor_section,
                                                        row::payment_method,  row::table_transfer,
                                                        row::kitchen_ticket,  row::branch_settings,
                                                        row::table_occupancy, row::payment_availability};

// An absent member and one that is not text both give null. For a numeric "branch_id" the branch
// test therefore does not apply, while a numeric "id" gets the row refused.
const std::string* text_of(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m != nullptr ? m->as_string() : nullptr;
}
// Empty text counts as absent, which lets a blank "voided_by" fall back to "teller_id".
std::optional<std::string> non_empty_text(const json::Value& v, std::string_view key) {
  const std::string* s = text_of(v, key);
  if (s == nullptr || s->empty()) return std::nullopt;
  return *s;
}

Result<bool> outbox_names(sqlite::Connection& conn, std::string_view type, std::string_view id) {
  return ledger::outbox_holds_entity(ledger::LedgerConn{conn, SystemClock::instance()}, type, id);
}

// A positive seq takes precedence even over a larger peer_seq: (12, 40) gives 12, (0, 40) gives
// 40, and (0, none) gives 0, which any sequence from 1 up exceeds.
std::int64_t version_of(std::int64_t seq, std::optional<std::int64_t> peer_seq) {
  return seq > 0 ? seq : peer_seq.value_or(0);
}

// Steps 7 to 13 for a ledger row. True when written.
Result<bool> store_ledger_row(sqlite::Connection& conn, std::string_view branch_id, const PeerRow& row,
                              const json::Value& doc) {
  const ledger::LedgerConn lc{conn, SystemClock::instance()};
  if (const std::string* till = text_of(doc, "till_id")) {
    // Two layers of optional: the outer is empty when no such till is held, the inner when its
    // branch_id is NULL. Neither case refuses the row; only a known, different branch does.
    auto b = conn.query_optional<std::optional<std::string>>("SELECT branch_id FROM ledger_tills WHERE id=?1", *till);
    if (!b) return fail(sqlite::to_velto_error(b.error()));
    if (*b && **b && ***b != branch_id) return false;
  }
  auto key = ledger::ledger_client_key(row.type, doc);
  if (!key) return false;
  // From here on the row goes by its local key, which may differ from the id the peer sent. The
  // outbox, the held state and the write must all use this same key.
  auto local = ledger::ledger_resolve_key(lc, row.type, doc, *key);
  if (!local) return fail(std::move(local.error()));
  auto held = ledger::outbox_holds_entity(lc, row.type, *local);
  if (!held) return fail(std::move(held.error()));
  if (*held) return false;
  auto state = ledger::ledger_row_state(lc, row.type, *local);
  if (!state) return fail(std::move(state.error()));
  if (*state) {
    // This comes before the version test because such a row must win whatever sequence the peer
    // sends. Once srv_seq is positive, a row of local origin is judged by version like the others.
    if ((*state)->origin == "local" && (*state)->srv_seq == 0) return false;
    if (row.seq <= version_of((*state)->srv_seq, (*state)->peer_seq)) return false;
  }
  auto written = ledger::ledger_upsert(lc, row.type, *local, doc, ledger::LedgerWriteOrigin::Peer(row.seq));
  if (!written) return fail(std::move(written.error()));
  if (auto c = check_peer_write(conn, branch_id, row.type, row.id, doc); !c) return fail(std::move(c.error()));
  return true;
}

Result<bool> store_synced_row(sqlite::Connection& conn, std::string_view branch_id, const PeerRow& row) {
  auto held = outbox_names(conn, row.type, row.id);
  if (!held) return fail(std::move(held.error()));
  if (*held) return false;
  auto current = conn.query_optional<std::int64_t, std::optional<std::int64_t>>(
      "SELECT seq, peer_seq FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, row.type, row.id);
  if (!current) return fail(sqlite::to_velto_error(current.error()));
  // An equal version is skipped too, so receiving a page twice changes nothing: with peer_seq 40
  // held, 40 is refused and 41 is written.
  if (*current && row.seq <= version_of(std::get<0>(**current), std::get<1>(**current))) return false;
  auto deleted = conn.query_optional<std::int64_t>(
      "SELECT seq FROM sync_tombstones WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, row.type, row.id);
  if (!deleted) return fail(sqlite::to_velto_error(deleted.error()));
  // A deletion recorded at 50 blocks a late copy at 50 or below, while a row at 51 counts as
  // created again.
  if (*deleted && **deleted >= row.seq) return false;
  // The update resets seq to 0 as well; if an old seq of 12 stayed, version_of would keep
  // answering 12 and ignore the new peer_seq.
  auto w = conn.execute(
      "INSERT INTO sync_rows(type, id, branch_id, seq, data, peer_seq) VALUES(?1,?2,?3,0,?4,?5) "
      "ON CONFLICT(branch_id,type,id) DO UPDATE SET seq=0, data=excluded.data, peer_seq=excluded.peer_seq",
      row.type, row.id, branch_id, row.data, row.seq);
  if (!w) return fail(sqlite::to_velto_error(w.error()));
  return true;
}

Result<bool> store_one_row(sqlite::Connection& conn, std::string_view branch_id, const Rows& page, const PeerRow& row) {
  // The window is open at the bottom and closed at the top: with since 100 and until 150, 100 is
  // refused while 101 and 150 pass.
  if (row.seq <= page.since || row.seq > page.until || row.seq < 1) return false;
  if (!is_peer_row_type(row.type)) return false;
  if (row.id.empty() || row.id.size() > 200 || row.data.size() > 64'000) return false;
  auto doc = json::parse(row.data);
  if (!doc || !doc->is_object()) return false;
  // The id in the document must agree with the id beside it, since the synced route stores under
  // the outer id and keeps the document unchanged.
  const std::string* id = text_of(*doc, "id");
  if (id == nullptr || *id != row.id) return false;
  if (const std::string* b = text_of(*doc, "branch_id"); b != nullptr && *b != branch_id) return false;
  if (ledger::ledger_table_for(row.type)) return store_ledger_row(conn, branch_id, row, *doc);
  return store_synced_row(conn, branch_id, row);
}

Result<bool> store_one_deletion(sqlite::Connection& conn, std::string_view branch_id, const Rows& page,
                                const Tombstone& t, std::int64_t now_ms) {
  if (t.seq <= page.since || t.seq > page.until || t.seq < 1) return false;
  if (!is_peer_row_type(t.type) || t.id.size() > 200) return false;
  auto held = outbox_names(conn, t.type, t.id);
  if (!held) return fail(std::move(held.error()));
  if (*held) return false;
  bool deleted = false;
  if (auto table = ledger::ledger_table_for(t.type)) {
    // Table and column names cannot be bound as parameters, so they come from the ledger's own
    // table description; the peer's id is bound. It may match either the server id or the local
    // key.
    const std::string sql = "SELECT " + std::string(table->key_column) + ", srv_seq, peer_seq, origin FROM " +
                            std::string(table->table) + " WHERE server_id=?1 OR " + std::string(table->key_column) +
                            "=?1 LIMIT 1";
    auto found = conn.query_optional<std::string, std::int64_t, std::optional<std::int64_t>, std::string>(sql, t.id);
    if (!found) return fail(sqlite::to_velto_error(found.error()));
    if (*found) {
      const auto& [key, srv_seq, peer_seq, origin] = **found;
      const ledger::LedgerConn lc{conn, SystemClock::instance()};
      if (origin != "local" && version_of(srv_seq, peer_seq) < t.seq) {
        // The earlier outbox test used the id as the peer wrote it. When that was a server id,
        // queued work may name the row by its local key, so the test is repeated with the key
        // found.
        auto named = ledger::outbox_holds_entity(lc, t.type, key);
        if (!named) return fail(std::move(named.error()));
        if (!*named) {
          auto n = ledger::ledger_delete(lc, t.type, key);
          if (!n) return fail(std::move(n.error()));
          deleted = *n > 0;
        }
      }
    }
  } else {
    auto current = conn.query_optional<std::int64_t, std::optional<std::int64_t>>(
        "SELECT seq, peer_seq FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, t.type, t.id);
    if (!current) return fail(sqlite::to_velto_error(current.error()));
    // Only a strictly lower version is removed: a row held at 45 survives a deletion at 40.
    if (*current && version_of(std::get<0>(**current), std::get<1>(**current)) < t.seq) {
      auto n = conn.execute("DELETE FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, t.type, t.id);
      if (!n) return fail(sqlite::to_velto_error(n.error()));
      deleted = *n > 0;
    }
  }
  // Recorded even when no row was removed, so that store_synced_row can refuse an older copy
  // arriving later. On conflict only seq can change: 30 held and 20 received stays 30.
  auto r = conn.execute(
      "INSERT INTO sync_tombstones(branch_id, type, id, seq, peer, recorded_at) VALUES(?1,?2,?3,?4,1,?5) "
      "ON CONFLICT(branch_id,type,id) DO UPDATE SET seq=MAX(seq, excluded.seq)",
      branch_id, t.type, t.id, t.seq, now_ms);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return deleted;
}

}  // namespace

bool is_peer_row_type(std::string_view type) {
  if (ledger::ledger_table_for(type)) return true;
  return std::find(kSyncedTypes.begin(), kSyncedTypes.end(), type) != kSyncedTypes.end();
}

Result<void> store_peer_rows(sqlite::Connection& conn, std::string_view branch_id, const Rows& page,
                             std::int64_t now_ms, std::vector<std::string>& views) {
  std::vector<const PeerRow*> order;
  order.reserve(page.rows.size());
  for (const PeerRow& r : page.rows) order.push_back(&r);
  // The partition is stable, so the tills, and the rows after them, each keep the page's order
  // among themselves.
  std::stable_partition(order.begin(), order.end(), [](const PeerRow* r) { return r->type == row::till; });
  std::set<std::string, std::less<>> changed;
  for (const PeerRow* row : order) {
    auto stored = store_one_row(conn, branch_id, page, *row);
    if (!stored) return fail(std::move(stored.error()));
    if (*stored) changed.insert(std::string(sync::views_for_row_type(row->type)));
  }
  // Deletions run after the rows and see what was just stored: a row at 40 with a deletion at 45
  // in the same page is written, then removed.
  for (const Tombstone& t : page.tombstones) {
    auto deleted = store_one_deletion(conn, branch_id, page, t, now_ms);
    if (!deleted) return fail(std::move(deleted.error()));
    if (*deleted) changed.insert(std::string(sync::views_for_row_type(t.type)));
  }
  // Appended only once the whole page succeeds. The set removes repeats within this page, not
  // against names already in views.
  views.insert(views.end(), changed.begin(), changed.end());
  return {};
}

Result<void> check_peer_write(sqlite::Connection& conn, std::string_view branch_id, std::string_view type,
                              std::string_view id, const json::Value& data) {
  std::optional<std::string> author;
  std::string_view cell;
  if (type == row::till) {
    author = non_empty_text(data, "teller_id"), cell = "tills:create";
  } else if (type == row::order) {
    const std::string* status = text_of(data, "status");
    // A voided order is judged by who voided it and needs "orders:delete"; any other status, or
    // none, is judged as a creation by its teller.
    if (status != nullptr && *status == "voided") {
      author = non_empty_text(data, "voided_by");
      if (!author) author = non_empty_text(data, "teller_id");
      cell = "orders:delete";
    } else {
      author = non_empty_text(data, "teller_id"), cell = "orders:create";
    }
  } else if (type == row::refund) {
    author = non_empty_text(data, "issued_by"), cell = "refunds:create";
  } else if (type == row::cash_movement) {
    author = non_empty_text(data, "moved_by"), cell = "tills:update";
  }
  // Covers types that have no cell as well as documents that name no author.
  if (!author) return {};
  auto record = conn.query_optional<std::string>(
      "SELECT data FROM sync_rows WHERE branch_id=?1 AND type='teller' AND id=?2", branch_id, *author);
  if (!record) return fail(sqlite::to_velto_error(record.error()));
  // Tells an unknown author apart from a branch that holds no teller records yet, where nobody
  // could be recognised.
  auto any = conn.query_optional<std::int64_t>("SELECT 1 FROM sync_rows WHERE branch_id=?1 AND type='teller' LIMIT 1",
                                               branch_id);
  if (!any) return fail(sqlite::to_velto_error(any.error()));
  std::optional<std::string_view> reason;
  std::optional<json::Value> teller;
  if (*record) {
    // A teller record that does not parse leaves teller empty, so its author ends up as
    // "unknown_author".
    if (auto v = json::parse(**record)) teller = std::move(*v);
  }
  if (teller) {
    const json::Value* permissions = teller->find("permissions");
    // Without a permissions array there is nothing to judge and no flag is raised; an empty array
    // grants nothing and gives "not_granted".
    if (permissions != nullptr && permissions->is_array()) {
      bool granted = false;
      for (const json::Value& p : *permissions->as_array()) {
        const std::string* word = p.as_string();
        granted = granted || (word != nullptr && *word == cell);
      }
      if (!granted) reason = "not_granted";
    }
  } else if (*any) {
    reason = "unknown_author";
  }
  if (!reason) return {};
  auto w = conn.execute(
      "INSERT OR REPLACE INTO lan_authz_flags (branch_id, type, id, author, cell, reason, recorded_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, strftime('%s','now'))",
      branch_id, type, id, *author, cell, *reason);
  if (!w) return fail(sqlite::to_velto_error(w.error()));
  return {};
}

}  // namespace velto::lansync
