/*
 * Applies the till's local acts to the store and keeps a few answers in its key-value table.
 * Opening, closing and moving cash share one shape: inside a single write transaction the open
 * till is checked, the ledger is written, and the views to publish are named last. The check
 * follows two pointers, from the active user to that user's till, and then reads the till's row.
 * The kept answers are best effort: their writers report no failure.
 */
#include "core/till/till_commands.h"

#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/ledger/local.h"
#include "core/ledger/rows.h"
#include "core/ledger/till_close.h"
#include "core/store/kv.h"
#include "core/store/op_views.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/till/current_till.h"

namespace velto::till {

namespace {

// The till "device_till:" + user names on the held lock, when its row reads as open.
Result<std::optional<std::string>> open_till_of_user_on(const store::StoreLock& locked, std::string_view user_id) {
  // No pointer, no such till row, a record that does not read and a status other than "open" all
  // answer none; only a database error fails. A pointer left behind by a closed till therefore
  // does not block a new one, since the row decides and not the pointer.
  auto pointer = store::kv_value_on(locked.conn(), device_till_key(user_id));
  if (!pointer) return fail(std::move(pointer.error()));
  if (!*pointer) return std::optional<std::string>();
  auto raw = locked.conn().query_optional<std::string>("SELECT raw FROM ledger_tills WHERE id=?1", **pointer);
  if (!raw) return fail(sqlite::to_velto_error(raw.error()));
  if (!*raw) return std::optional<std::string>();
  auto record = json::from_json<api::TillRecord>(**raw);
  if (!record || record->status != "open") return std::optional<std::string>();
  return std::optional<std::string>(std::move(**pointer));
}

// The open till of the user "till:active_user" names, on the held lock.
Result<std::optional<std::string>> current_open_till_on(const store::StoreLock& locked) {
  auto user = store::kv_value_on(locked.conn(), "till:active_user");
  if (!user) return fail(std::move(user.error()));
  if (!*user || (*user)->empty()) return std::optional<std::string>();
  return open_till_of_user_on(locked, **user);
}

// Also fails when the item carries no till id, which is what lets the callers dereference
// item.till_id right after it.
Result<void> require_still_open(const store::StoreLock& locked, const std::optional<std::string>& till_id) {
  auto open = current_open_till_on(locked);
  if (!open) return fail(std::move(open.error()));
  if (!*open || !till_id || **open != *till_id) return fail(VeltoError::validation("till", "no open till"));
  return {};
}

}  // namespace

std::string close_result_key(std::string_view till_id) { return "till:close_result:" + std::string(till_id); }

std::string close_lines_key(std::string_view till_id) { return "till:close_lines:" + std::string(till_id); }

Result<std::optional<std::string>> open_till_transaction(store::Store& store, store::NewOutboxEntry item,
                                                         const json::Value& till, std::string_view user_id) {
  using Answer = std::optional<std::string>;
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<Answer> {
    // An empty user id skips both this check and the pointer below, so such a till is written
    // without looking for one already open.
    if (!user_id.empty()) {
      auto held = open_till_of_user_on(locked, user_id);
      if (!held) return fail(std::move(held.error()));
      // Leaves before any write and before `views` is filled, so the caller gets the held till's
      // id and its own item is not queued.
      if (*held) return *held;
    }
    const ledger::LedgerConn db{locked.conn(), locked.clock()};
    if (auto r = ledger::ledger_append_local_till(db, item, till); !r) return fail(std::move(r.error()));
    // The pointer takes its value from item.entity_id, so the caller must have set that to the new
    // till's id.
    if (!user_id.empty()) {
      if (auto r = store::kv_set_on(locked.conn(), device_till_key(user_id), *item.entity_id, store::utc_stamp(locked.clock()));
          !r)
        return fail(std::move(r.error()));
    }
    views = store::views_for_op_type(item.op_type);
    return Answer();
  });
}

Result<void> commit_close_till(store::Store& store, store::NewOutboxEntry item, std::string_view closed_at,
                               std::int64_t counted_cash, std::optional<std::int64_t> expected_cash,
                               const std::optional<std::string>& close_lines) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
    // Must run inside the transaction: a check made before it could be outdated by the time the
    // row is written.
    if (auto r = require_still_open(locked, item.till_id); !r) return r;
    auto depends = store::outbox_open_seq_of(locked, *item.till_id);
    if (!depends) return fail(std::move(depends.error()));
    // Set before the ledger call, which receives the item with its dependency already in place.
    item.depends_on_seq = *depends;
    const ledger::LedgerConn db{locked.conn(), locked.clock()};
    if (auto r = ledger::ledger_record_close_till(db, item, closed_at, counted_cash, expected_cash); !r) return fail(std::move(r.error()));
    // Without lines nothing is written under this key, and a text already stored there stays as it
    // is.
    if (close_lines) {
      if (auto r = store::kv_set_on(locked.conn(), close_lines_key(*item.till_id), *close_lines, store::utc_stamp(locked.clock()));
          !r)
        return r;
    }
    views = store::views_for_op_type(item.op_type);
    return {};
  });
}

Result<void> commit_cash_movement(store::Store& store, store::NewOutboxEntry item, const json::Value& record) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
    // A movement made for one till is refused once another till has become the current one, even
    // if that other till is open.
    if (auto r = require_still_open(locked, item.till_id); !r) return r;
    auto depends = store::outbox_open_seq_of(locked, *item.till_id);
    if (!depends) return fail(std::move(depends.error()));
    item.depends_on_seq = *depends;
    const ledger::LedgerConn db{locked.conn(), locked.clock()};
    if (auto r = ledger::ledger_local_cash_movement(db, item, record); !r) return fail(std::move(r.error()));
    views = store::views_for_op_type(item.op_type);
    return {};
  });
}

// The key comes from the id inside the answer, not from the request. Writing the typed response
// back, instead of the received value, means the stored text is one that this reader accepted.
void store_close_answer(sqlite::Connection& conn, std::string_view stamp, const json::Value& answer) {
  auto response = json::from_value<api::CloseTillResponse>(answer);
  if (!response) return;
  const std::string text = json::to_json(*response);
  (void)store::kv_set_on(conn, close_result_key(response->till.id.to_string()), text, stamp);
}

void remember_login_open_till(store::Store& store, std::string_view user_id, const DateTime& now_utc,
                              const std::optional<api::TillBrief>& till) {
  const api::LoginOpenTill entry{now_utc, till};
  (void)store.kv_set("till:login_open:" + std::string(user_id), json::to_json(entry));
}

// A failed read, an absent key and an unreadable entry all look the same to the caller. An entry
// whose `till` is empty is different: it is returned, and says that the sign-in named no open
// till.
std::optional<api::LoginOpenTill> login_open_till(store::Store& store, std::string_view user_id) {
  auto text = store.kv_get("till:login_open:" + std::string(user_id));
  if (!text || !*text) return std::nullopt;
  auto entry = json::from_json<api::LoginOpenTill>(**text);
  if (!entry) return std::nullopt;
  return std::move(*entry);
}

}  // namespace velto::till
