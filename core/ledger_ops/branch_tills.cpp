/*
 * Copies a branch's tills from the server into the ledger once, and reads the ledger's tills back
 * as a list ready to show. The two halves meet only in the ledger: the fetch stores TillRecord
 * JSON under the till's id, and the list parses the stored JSON again. Two guards stop a repeated
 * fetch: a claim in memory, which ends with the process, and a stored flag, which outlives it. No
 * store lock is taken here for the request, nor held while rows are parsed and sorted.
 */
#include "core/ledger_ops/branch_tills.h"

#include <algorithm>
#include <utility>

#include "api/tills_api.h"
#include "base/time/stamp_key.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/net/net_state.h"
#include "core/session/device_config.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"

namespace velto::ledger_ops {

namespace {

std::string till_time_text(const DateTime& t) { return t.to_rfc3339(UtcStyle::plus_zero); }

// Absent and null both end as nullopt, so f runs only on a real value.
template <class T, class F>
auto maybe_map(const json::Maybe<T>& v, F f) -> std::optional<decltype(f(v.value()))> {
  if (!v.has_value()) return std::nullopt;
  return f(v.value());
}

// The enum's number is the index into its word table, so the words must stand in the order of the
// enumerators, counted from 0.
template <class E>
std::string word_of(E e) {
  return std::string(json::EnumWords<E>::words[static_cast<std::size_t>(e)]);
}

// Only ASCII white space counts: the space and the range from tab to carriage return, 9 to 13. An
// empty text is blank too, since all_of holds for an empty range.
bool is_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

bool BranchHistoryFetches::claim(std::string_view branch_id) {
  // Looking up and adding happen under one lock, so of two threads with the same branch exactly
  // one gets true. A claim cannot be given back.
  std::lock_guard lock(mutex_);
  return started_.emplace(branch_id).second;
}

api::TillRecord till_record_from_server(const api::Till& t) {
  const auto same = [](const auto& v) { return v; };
  const auto wide = [](std::int32_t v) { return static_cast<std::int64_t>(v); };
  const auto uuid = [](const Uuid& u) { return u.to_string(); };
  return api::TillRecord{
      .id = t.id.to_string(),
      .branch_id = t.branch_id.to_string(),
      .branch_name = maybe_map(t.branch_name, same),
      .teller_id = t.teller_id.to_string(),
      .teller_name = t.teller_name,
      .status = word_of(t.status),
      .opening_cash = t.opening_cash,
      .opening_cash_original = maybe_map(t.opening_cash_original, wide),
      .opening_cash_was_edited = t.opening_cash_was_edited,
      .opening_cash_edit_reason = maybe_map(t.opening_cash_edit_reason, same),
      .closing_cash_declared = maybe_map(t.closing_cash_declared, wide),
      .closing_cash_system = maybe_map(t.closing_cash_system, wide),
      .cash_discrepancy = maybe_map(t.cash_discrepancy, wide),
      .opened_at = till_time_text(t.opened_at),
      .closed_at = maybe_map(t.closed_at, till_time_text),
      .force_closed_at = maybe_map(t.force_closed_at, till_time_text),
      .timezone = maybe_map(t.timezone, same),
      .device_id = maybe_map(t.device_id, uuid),
      .device_code = maybe_map(t.device_code, same),
      .device_label = maybe_map(t.device_label, same),
      .verification = word_of(t.verification),
      .opened_while_another_open = t.opened_while_another_open,
      .other_till_id = maybe_map(t.other_till_id, uuid),
      .reconciliation_status = maybe_map(t.reconciliation_status, same),
      .disagreement_count = t.disagreement_count,
      .open_bills_at_close = maybe_map(t.open_bills_at_close, wide),
      .old_bills_at_close = maybe_map(t.old_bills_at_close, wide),
  };
}

void fetch_branch_tills(store::Store& store, const net::NetState& net, BranchHistoryFetches& fetches,
                        std::string_view branch_id) {
  const std::string flag_key = std::string(kHistoryBackfilledKeyPrefix) + std::string(branch_id);
  if (auto flag = store.kv_get(flag_key); flag && *flag) return;
  // Claimed after the flag check and before the request, so that a second caller stops here
  // instead of sending the same request.
  if (!fetches.claim(branch_id)) return;

  auto page = api::ListBranchTills(net.api_configuration(), branch_id);
  if (!page) return;

  auto written = store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        for (const api::Till& till : page->data) {
          const std::string id = till.id.to_string();
          // A held till is skipped, so a local row keeps its own figures. Rows written earlier in
          // this transaction count as held, so an id that comes twice in the page is stored once.
          auto held = ledger::ledger_get(db, ledger::kTill, id);
          if (!held) return fail(std::move(held.error()));
          if (*held) continue;
          const json::Value record = json::to_value(till_record_from_server(till));
          // An error returned here also rolls back the tills already written from this page: the
          // flag must stand for the whole page or not be set.
          if (auto w = ledger::ledger_upsert(db, ledger::kTill, id, record, ledger::LedgerWriteOrigin::Server()); !w)
            return fail(std::move(w.error()));
        }
        views.emplace_back(store::view::tills);
        return {};
      });
  // Only a committed write marks the branch as fetched: a failed one is fetched again next time.
  if (!written) return;
  (void)store.kv_set(flag_key, store.clock().now().to_rfc3339(UtcStyle::plus_zero));
}

Result<std::vector<TillSummaryView>> branch_tills_local(store::Store& store, std::string_view branch_id) {
  std::vector<std::string> raws;
  {
    auto locked = store.store_lock();
    auto rows = locked.conn().query_all<std::string>(
        "SELECT raw FROM ledger_tills WHERE branch_id=?1 OR branch_id=''", branch_id);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    raws = std::move(*rows);
  }
  std::vector<std::pair<StampKey, TillSummaryView>> keyed;
  keyed.reserve(raws.size());
  for (const std::string& raw : raws) {
    auto record = json::from_json<api::TillRecord>(raw);
    if (!record) continue;
    api::TillRecord& r = *record;
    // Strings are moved out of the record, but status is copied because is_open reads it on a
    // later line.
    TillSummaryView v{
        .id = std::move(r.id),
        .branch_name = std::move(r.branch_name),
        .teller_name = r.teller_name.empty() ? std::nullopt : std::optional<std::string>(std::move(r.teller_name)),
        .opened_at = std::move(r.opened_at),
        .closed_at = std::move(r.closed_at),
        .opening_cash = r.opening_cash,
        .closing_cash_declared = r.closing_cash_declared,
        .closing_cash_system = r.closing_cash_system,
        .cash_discrepancy = r.cash_discrepancy,
        .status = r.status,
        .is_open = r.status == "open",
        .device_code = std::move(r.device_code),
        .verification = r.verification.value_or("legacy"),
        .opened_while_another_open = r.opened_while_another_open,
        .reconciliation_status = std::move(r.reconciliation_status),
    };
    // The key is built once per row, not in each comparison, and from v.opened_at, because the
    // record's own text has been moved away. It must come before v is moved into the list.
    StampKey key = StampKey::of(v.opened_at);
    keyed.emplace_back(std::move(key), std::move(v));
  }
  // Instants are compared, not texts: 10:00+02:00 and 08:00Z are equal, so the greater id goes
  // first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (auto c = a.first <=> b.first; c != 0) return c > 0;  // newest first, unreadable last
    return a.second.id > b.second.id;
  });
  std::vector<TillSummaryView> out;
  out.reserve(keyed.size());
  for (auto& [key, view] : keyed) out.push_back(std::move(view));
  return out;
}

std::optional<std::string> branch_display_name(store::Store& store, std::string_view branch_id) {
  std::optional<std::string> candidate;
  bool matched = false;
  for (const json::Value& row : store::sync_rows_read_type(store, branch_id, store::row::branch_settings)) {
    const json::Value* id = row.is_object() ? row.find("id") : nullptr;
    if (id == nullptr || !id->is_string() || *id->as_string() != branch_id) continue;
    // The first row with this id decides, even if it has no name text. Then candidate stays empty
    // and the device settings are asked; a blank name is still a candidate and ends in none
    // instead.
    matched = true;
    if (const json::Value* name = row.find("name"); name != nullptr && name->is_string())
      candidate = *name->as_string();
    break;
  }
  if (!matched || !candidate) candidate = session::device_config_load(store).branch_name;
  if (!candidate || is_blank(*candidate)) return std::nullopt;
  return candidate;
}

}  // namespace velto::ledger_ops
