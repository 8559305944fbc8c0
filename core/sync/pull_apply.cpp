/*
 * Writes one decoded page into the ledger tables and sync_rows through a PageWriter built for that
 * single call. run() fills the feed context that the ledger operations share, then takes the
 * snapshot path or the change-list path, and both choose per type between ledger and synced row
 * with ledger_table_for. Along the way the writer adds up applied rows and appends view names, and
 * the first failed Result ends the walk and goes back to the caller. Ticket customers are settled
 * last, because that step compares them with the rows the page has just written.
 */
#include "core/sync/pull_apply.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/json/canonical.h"
#include "base/json/reader.h"
#include "base/time/datetime.h"
#include "core/ledger/held_statements.h"
#include "core/ledger/rows.h"
#include "core/staff/staff_drink_rows.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "core/store/sync_rows.h"
#include "core/sync/event_views.h"

namespace velto::sync {
namespace {

constexpr std::string_view kStaffDrink = store::row::staff_drink;
constexpr std::string_view kTicketCustomerPrefix = "ticket_customer:";

VeltoError db_error(const sqlite::DbError& e) { return sqlite::to_velto_error(e); }

// Text that does not parse gives an empty optional instead of an error, so an unreadable window
// start counts as no window and does not fail the page.
std::optional<DateTime> rfc3339(std::string_view text) {
  auto parsed = DateTime::parse_rfc3339(text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

std::int64_t row_seq(const json::Value& row) { return ledger::feed_row_seq(row); }

// The staff drink mirror in the ledger follows its synced row, by the staff area's rules: a drink
// whose own command is still queued keeps its local row, and a local row is never removed.
Result<void> mirror_staff_drink(ledger::LedgerConn db, std::string_view type, std::string_view id,
                                const json::Value* data) {
  // Returning success for other types lets the callers pass any synced row here without testing
  // its type first. A null data pointer stands for a deletion and reaches the staff area as an
  // empty optional.
  if (type != kStaffDrink) return {};
  return staff::apply_server_staff_drink(db, type, id, data ? std::optional<json::Value>(*data) : std::nullopt);
}

// Good for one run(): the count and the context are not reset between runs. It keeps references to
// the page, the caller's views and the connection, so all of them must outlive it.
class PageWriter {
 public:
  PageWriter(const store::StoreLock& locked, std::int64_t now_ms, const PageApply& in, std::vector<std::string>& views)
      : conn_(locked.conn()),
        db_{locked.conn(), locked.clock()},
        now_ms_(now_ms),
        in_(in),
        page_(in.page.page),
        views_(views) {}

  Result<std::uint32_t> run() {
    // The result nests three levels: the query's success, a row for the stream, and a window_from
    // that is not NULL. That is why the start is read further down as ***stored, after the first
    // two tests on the row and the column.
    auto stored = conn_.query_optional<std::optional<std::string>>(
        "SELECT window_from FROM sync_streams WHERE stream=?1", stream());
    if (!stored) return fail(db_error(stored.error()));
    // The context points at members of this writer, and both paths hand it to the ledger
    // operations, so it has to be filled before either of them starts.
    ctx_.holds = &holds_;
    ctx_.statements = &statements_;
    ctx_.cursor = page_.next;
    ctx_.now = now_ms_;
    if (*stored && **stored) ctx_.stored_window_start = rfc3339(***stored);
    if (auto r = page_.full ? snapshot() : changes(); !r) return fail(std::move(r.error()));
    // Must follow the page's rows: the settling reads each ticket's stored seq and data, and
    // before the walk it would still see the old copy.
    if (std::find(views_.begin(), views_.end(), store::view::open_tickets) != views_.end()) {
      if (auto r = settle_ticket_customers(); !r) return fail(std::move(r.error()));
    }
    return count_;
  }

 private:
  std::string stream() const { return "branch:" + std::string(in_.branch_id); }
  // Saturates instead of wrapping. With count_ at 4294967290 and n at 10 the unsigned sum wraps to
  // 4, which is below count_, so UINT32_MAX is stored.
  void add(std::uint32_t n) { count_ = count_ + n < count_ ? UINT32_MAX : count_ + n; }
  // Appends without looking for duplicates: two applied customer changes name "catalog" twice.
  void view(std::string_view type) { views_.emplace_back(views_for_row_type(type)); }

  // Markers are kept per branch by appending the branch id to the prefix, as in "sync:next:" with
  // "B1" giving "sync:next:B1".
  Result<void> put_kv(std::string_view prefix, std::string_view value) {
    return store::kv_set_on(conn_, std::string(prefix) + std::string(in_.branch_id), value,
                            store::utc_stamp(db_.clock));
  }

  // Takes the changes in page order, so a later change meets the rows and tombstones that earlier
  // ones in the same page left behind.
  Result<void> changes() {
    // The page's own list, not a copy of it (a copy would duplicate every decoded row).
    static const std::vector<api::PullChange> kNoChanges;
    for (const auto& change : page_.changes ? *page_.changes : kNoChanges) {
      const bool removal = change.removal();
      if (auto table = ledger::ledger_table_for(change.type)) {
        if (!removal) {
          // The canonical flag and member list found while decoding are passed along with the
          // text. No key is asked for here, since a change list says nothing about rows it leaves
          // out.
          auto wrote = ledger::ledger_apply_feed_text(db_, change.type, change.data.text, change.seq, ctx_, nullptr,
                                                     change.data.canonical, &change.data.members);
          if (!wrote) return fail(std::move(wrote.error()));
          // A row the ledger declines is not an error; it adds nothing to the count and names no
          // view.
          if (wrote->applied) {
            add(1);
            view(change.type);
          }
          continue;
        }
        const std::string id = change.id.to_string();
        // Recorded before the local row is looked up, so the tombstone stays even when no such row
        // exists or the ledger refuses the deletion.
        if (auto r = store::sync_tombstone_put_server(conn_, in_.branch_id, change.type, id, change.seq, now_ms_); !r)
          return r;
        std::string sql = "SELECT " + std::string(table->key_column) + " FROM " + std::string(table->table);
        // A till is found by its id alone; other ledger rows may be known by the server's id or by
        // their local key, so both are tried. The table and column names come from the ledger's
        // own table record, while the id is bound as a parameter.
        sql += change.type == ledger::kTill
                   ? " WHERE id=?1"
                   : " WHERE server_id=?1 OR " + std::string(table->key_column) + "=?1 LIMIT 1";
        auto key = conn_.query_optional<std::string>(sql, id);
        if (!key) return fail(db_error(key.error()));
        // A deletion for a row this terminal does not have is a success with nothing left to do.
        if (!*key) continue;
        // The ledger has the last word: when it answers false the row stays, uncounted, and the
        // walk goes on. Both calls use the local key just found, which can differ from the id in
        // the change.
        auto may = ledger::ledger_apply_tombstone(db_, change.type, **key, now_ms_, page_.next);
        if (!may) return fail(std::move(may.error()));
        if (!*may) continue;
        auto gone = ledger::ledger_delete(db_, change.type, **key);
        if (!gone) return fail(std::move(gone.error()));
        if (*gone > 0) {
          add(1);
          view(change.type);
        }
        continue;
      }
      const std::string id = change.id.to_string();
      const bool held = in_.held.contains(change.type, id);
      if (!removal) {
        // The row is kept as its canonical text; only a staff drink, which the ledger mirrors, is
        // read as a value.
        const std::string_view text = change.data.text;
        // stored is a view and scratch is the buffer handed to canonical_form, so scratch must
        // stay alive and unchanged until the upsert below has run.
        std::string scratch;
        // (The page's decoding may have judged the text canonical already.)
        const auto stored = change.type == kStaffDrink ? std::optional<std::string_view>()
                            : change.data.canonical     ? std::optional<std::string_view>(text)
                                                        : json::canonical_form(text, scratch);
        Result<bool> wrote = false;
        std::optional<json::Value> data;
        // An empty stored means a staff drink or a text with no canonical form. Both are parsed
        // into a value, and a text that cannot be parsed fails the page with a "decode: " error.
        if (stored) {
          wrote = store::upsert_sync_row_text(conn_, in_.branch_id, change.type, id, change.seq, *stored, held);
        } else {
          auto parsed = json::parse(text);
          if (!parsed) return fail(json::to_velto_error(parsed.error(), "decode: "));
          data = std::move(*parsed);
          wrote = store::upsert_sync_row(conn_, in_.branch_id, change.type, id, change.seq, *data, held);
        }
        if (!wrote) return fail(std::move(wrote.error()));
        // False covers a copy that is not taken, such as seq 4 after seq 5, and a held row whose
        // sequence alone moved. Neither is counted, and the staff drink mirror is left alone.
        if (*wrote) {
          if (data) {
            if (auto r = mirror_staff_drink(db_, change.type, id, &*data); !r) return r;
          }
          add(1);
          view(change.type);
        }
        continue;
      }
      if (auto r = store::sync_tombstone_put_server(conn_, in_.branch_id, change.type, id, change.seq, now_ms_); !r)
        return r;
      // Comes after the tombstone on purpose: the deletion is recorded for a held row too, and
      // only the local removal is skipped.
      if (held) continue;
      // A deletion older than the stored copy (it came late) leaves the newer copy.
      auto gone = conn_.execute("DELETE FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3 AND seq <= ?4",
                                in_.branch_id, change.type, id, change.seq);
      if (!gone) return fail(db_error(gone.error()));
      // No deleted row has two causes, a newer copy or no copy at all. With a copy at seq 12 and a
      // deletion at 10 the query finds 12 and the change ends here; with no copy the mirror is
      // still told of the deletion.
      if (*gone == 0) {
        auto kept = conn_.query_optional<std::int64_t>(
            "SELECT seq FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", in_.branch_id, change.type, id);
        if (!kept) return fail(db_error(kept.error()));
        if (*kept) continue;  // the newer copy stays, and with it the drink it mirrors
      }
      if (auto r = mirror_staff_drink(db_, change.type, id, nullptr); !r) return r;
      if (*gone > 0) {
        view(change.type);
        add(static_cast<std::uint32_t>(*gone));
      }
    }
    // The cursor moves after the whole list has been applied, so an early return above leaves it
    // untouched.
    if (in_.advance && page_.next) {
      if (auto r = put_kv("sync:next:", std::to_string(*page_.next)); !r) return r;
    }
    return {};
  }

  // A page without rows, or without this type, succeeds with no calls. The callers rely on that: a
  // listed type that brings no rows is an empty list, not an error.
  template <class Each>
  Result<void> for_each_raw_row(std::string_view type, Each&& each) {
    if (!in_.page.rows) return {};
    auto found = in_.page.rows->find(type);
    if (found == in_.page.rows->end()) return {};
    for (std::string_view raw : found->second) {
      if (auto r = each(raw); !r) return r;
    }
    return {};
  }

  template <class Each>
  Result<void> for_each_row(std::string_view type, Each&& each) {
    return for_each_raw_row(type, [&](std::string_view raw) -> Result<void> {
      auto row = json::parse(raw);
      if (!row) return fail(json::to_velto_error(row.error(), "decode: "));
      return each(*row);
    });
  }

  // Applies the type's rows while collecting their keys, then lets the ledger drop the unconfirmed
  // peer rows that those keys do not include.
  Result<void> ledger_type(std::string_view type) {
    ledger::SeenKeys keys;
    auto walked = for_each_raw_row(type, [&](std::string_view raw) -> Result<void> {
      std::optional<std::string> key;
      auto wrote = ledger::ledger_apply_feed_text(db_, type, raw, std::nullopt, ctx_, &key);
      // The key is kept whether or not the row was applied, so a copy the ledger declines still
      // counts as listed when unlisted rows are dropped.
      if (key) keys.insert(std::move(*key));
      if (!wrote) return fail(std::move(wrote.error()));
      if (wrote->applied) add(1);
      return {};
    });
    if (!walked) return walked;
    const ledger::SeenKeys* against = &keys;
    if (in_.snapshot) {
      auto& merged = in_.snapshot->ledger_keys[std::string(type)];
      merged.merge(keys);
      // While more pages follow, the drop is put off. If page one lists K1 and K2 and the last
      // page lists K3, the drop runs once against all three; run against K3 alone it would treat
      // K1 and K2 as unlisted.
      against = page_.has_more ? nullptr : &merged;
    }
    if (against) {
      auto dropped = ledger::ledger_drop_unconfirmed_peer_rows(db_, in_.branch_id, type, *against, ctx_);
      if (!dropped) return fail(std::move(dropped.error()));
      add(*dropped);
    }
    view(type);
    return {};
  }

  // Upserts the type's rows, then deletes the branch's stored rows whose ids were not carried.
  // Rows without an id, or with an empty one, are skipped without failing the page.
  Result<void> synced_type(std::string_view type) {
    std::set<std::string, std::less<>> ids;
    auto walked = for_each_row(type, [&](const json::Value& row) -> Result<void> {
      auto id = ledger::json_text(row, "id");
      if (!id || id->empty()) return {};
      const bool held = in_.held.contains(type, *id);
      auto wrote = store::upsert_sync_row(conn_, in_.branch_id, type, *id, row_seq(row), row, held);
      if (!wrote) return fail(std::move(wrote.error()));
      if (*wrote) {
        if (auto r = mirror_staff_drink(db_, type, *id, &row); !r) return r;
        add(1);
      }
      // Outside the test on wrote, so a listed row whose upsert changed nothing is still protected
      // from the removal below.
      ids.emplace(*id);
      return {};
    });
    if (!walked) return walked;
    if (in_.snapshot) {
      auto& carried = in_.snapshot->synced_ids[std::string(type)];
      // std::set::merge moves the new ids over and leaves duplicates behind, so ids is no longer
      // the full list and is replaced by the gathered one. With A on page one and B on page two,
      // the second removal compares against A and B.
      carried.merge(ids);
      ids = carried;
    }
    if (type != kStaffDrink) {
      auto local =
          conn_.query_all<std::string>("SELECT id FROM sync_rows WHERE branch_id=?1 AND type=?2", in_.branch_id, type);
      if (!local) return fail(db_error(local.error()));
      for (const auto& id : *local) {
        if (ids.contains(id) || in_.held.contains(type, id)) continue;
        auto gone =
            conn_.execute("DELETE FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", in_.branch_id, type, id);
        if (!gone) return fail(db_error(gone.error()));
        // An absent row has no deletion sequence of its own, so the page's next serves as one: a
        // row missing from a page with next 50 gets a tombstone at 50. Without next the row goes
        // but no tombstone is written.
        if (page_.next) {
          if (auto r = store::sync_tombstone_put_server(conn_, in_.branch_id, type, id, *page_.next, now_ms_); !r)
            return r;
        }
        add(1);
      }
    }
    view(type);
    return {};
  }

  // The type list drives the walk: a listed type without rows is treated as empty, and rows of an
  // unlisted type are not visited. The window is set first because the ledger types read it
  // through the context.
  Result<void> snapshot() {
    if (page_.ledger_window.has_value()) ctx_.window_start = rfc3339(page_.ledger_window.value().from);
    ctx_.full_window = ctx_.window_start.has_value();
    std::vector<std::string> types = page_.types.value_or(std::vector<std::string>{});
    // Brings till to the front and keeps the others in their received order: order, till, customer
    // becomes till, order, customer.
    std::stable_partition(types.begin(), types.end(), [](const std::string& t) { return t == ledger::kTill; });
    for (const auto& type : types) {
      auto r = ledger::ledger_table_for(type) ? ledger_type(type) : synced_type(type);
      if (!r) return r;
    }
    std::vector<std::string> announced;
    // Coverage is judged on the union of the types announced so far, since a later page of a paged
    // snapshot may list just the types it adds.
    if (in_.snapshot) {
      in_.snapshot->types.insert(types.begin(), types.end());
      announced.assign(in_.snapshot->types.begin(), in_.snapshot->types.end());
    } else {
      announced = page_.types.value_or(std::vector<std::string>{});
    }
    const bool completes = !in_.snapshot || !page_.has_more;
    const bool covered = std::all_of(
        std::begin(kCompleteSnapshotTypes), std::end(kCompleteSnapshotTypes),
        [&](std::string_view t) { return std::find(announced.begin(), announced.end(), t) != announced.end(); });
    // Still a success: the rows applied above are kept and counted, and only the markers stay
    // where they were. Types beyond the required list, such as customer, do not affect coverage.
    if (!in_.advance || !completes || !covered) return {};
    if (page_.next) {
      if (auto r = put_kv("sync:next:", std::to_string(*page_.next)); !r) return r;
    }
    if (auto r = put_kv("sync:last_full_at:", store::utc_stamp(db_.clock)); !r) return r;
    json::Array list;
    for (const auto& t : announced) list.emplace_back(t);
    if (auto r = put_kv("sync:types:", json::to_string(json::Value(std::move(list)))); !r) return r;
    // Without a readable window the stored one is left in place. What is written here is what
    // run() reads back as the stored window start on a later page.
    if (ctx_.window_start) {
      auto put = conn_.execute(
          "INSERT INTO sync_streams(stream, scope_key, window_from) VALUES(?1, ?2, ?3) "
          "ON CONFLICT(stream) DO UPDATE SET window_from=excluded.window_from",
          stream(), in_.branch_id, ctx_.window_start->to_rfc3339());
      if (!put) return fail(db_error(put.error()));
    }
    views_.emplace_back(store::view::sync);
    return {};
  }

  // A customer chosen here for a ticket is dropped once the server's row carries it (and no command
  // for it is still queued), or once the ticket is settled or voided.
  Result<void> settle_ticket_customers() {
    auto entries = store::kv_scan_prefix_on(conn_, kTicketCustomerPrefix);
    if (!entries) return fail(std::move(entries.error()));
    for (const auto& entry : *entries) {
      const std::string ticket = entry.first.substr(kTicketCustomerPrefix.size());
      auto row = conn_.query_optional<std::int64_t, std::string>(
          "SELECT seq, data FROM sync_rows WHERE branch_id=?1 AND type='open_ticket' AND id=?2", in_.branch_id, ticket);
      if (!row) return fail(db_error(row.error()));
      // The kv scan is not limited to a branch but this lookup is, so a choice for a ticket
      // without a row in this branch is kept. Ticket data that does not parse also keeps the
      // choice instead of failing the page.
      if (!*row) continue;
      auto data = json::parse(std::get<1>(**row));
      if (!data) continue;
      auto status = ledger::json_text(*data, "status");
      bool drop = status && (*status == "settled" || *status == "voided");
      if (!drop) {
        // The presence of the key is what counts here, not the value under it.
        if (!data->as_object() || !data->as_object()->find("customer_id")) continue;
        // Matches the command with exactly this id and those with a further ":" suffix. A dead
        // command counts as open as well, so the local choice outlives a command that failed for
        // good.
        auto open = conn_.query_one<std::int64_t>(
            "SELECT EXISTS(SELECT 1 FROM outbox WHERE (id=?1 OR id LIKE ?1 || ':%') "
            "AND status IN ('pending','inflight','dead') AND status<>'acked')",
            "ticket-customer:" + ticket);
        if (!open) return fail(db_error(open.error()));
        auto value = json::parse(entry.second);
        // An unreadable entry, or one without sent_seq, counts as 0. With sent_seq 12 a row at seq
        // 11 keeps the choice and a row at 12 lets it go.
        const std::int64_t sent = value ? ledger::json_int(*value, "sent_seq").value_or(0) : 0;
        drop = *open == 0 && std::get<0>(**row) >= sent;
      }
      if (drop) {
        if (auto r = store::kv_delete_on(conn_, entry.first); !r) return r;
      }
    }
    return {};
  }

  sqlite::Connection& conn_;
  ledger::LedgerConn db_;
  std::int64_t now_ms_;
  const PageApply& in_;
  const api::PullResponse& page_;
  std::vector<std::string>& views_;
  ledger::PageOutboxHolds holds_;
  ledger::HeldStatements statements_;  // given back as the writer goes, before the page's transaction ends
  ledger::FeedApplyContext ctx_;
  std::uint32_t count_ = 0;
};

}  // namespace

Result<std::uint32_t> apply_pull_page(const store::StoreLock& locked, std::int64_t now_ms, const PageApply& input,
                                      std::vector<std::string>& views) {
  // The writer is a temporary, destroyed as this statement ends, so the statements it holds are
  // given back before control returns to the caller that ends the transaction.
  return PageWriter(locked, now_ms, input, views).run();
}

}  // namespace velto::sync
