/*
 * Decides whether a teller already has a till open on another terminal, from ledger rows, LAN
 * peers and the service's word. check_till_elsewhere tries the ledger first and turns to the LAN
 * only when the ledger finds nothing. pick_other_open_till makes the decision from values passed
 * in and reads no store itself. The ledger checks share one ranking of opening times, in which an
 * unreadable time ranks lowest.
 */
#include "core/till_ops/elsewhere.h"

#include <tuple>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/till_ops/till_context.h"

namespace velto::till_ops {

namespace {

// Comparing instants instead of text makes offsets irrelevant: 10:00+02:00 and 08:00Z are the same
// moment although the texts differ.
std::optional<std::tuple<std::int64_t, std::uint32_t>> instant(std::string_view text) {
  auto t = DateTime::parse_rfc3339(text);
  if (!t) return std::nullopt;
  return std::make_tuple(t->unix_seconds, static_cast<std::uint32_t>(t->nanos));
}

std::optional<std::string> text_of(const json::Maybe<std::string>& v) {
  if (!v.has_value()) return std::nullopt;
  return v.value();
}

TillElsewhereView view_of(const api::TillRecord& r) {
  return TillElsewhereView{r.id, r.device_code, r.device_label, r.opened_at, "server"};
}

}  // namespace

// Rows are copied out under the store lock and parsed after it is released, so slow parsing
// doesn't hold up other users of the store.
Result<std::vector<api::TillRecord>> ledger_branch_tills(store::Store& store, std::string_view branch_id) {
  std::vector<std::string> raws;
  {
    auto locked = store.store_lock();
    auto rows = locked.conn().query_all<std::string>("SELECT raw FROM ledger_tills WHERE branch_id=?1 OR branch_id=''",
                                                     branch_id);
    if (!rows) return fail(sqlite::to_velto_error(rows.error()));
    for (auto& row : *rows) raws.push_back(std::move(row));
  }
  std::vector<api::TillRecord> records;
  records.reserve(raws.size());
  for (const std::string& raw : raws) {
    if (auto record = json::from_json<api::TillRecord>(raw)) records.push_back(std::move(*record));
  }
  return records;
}

bool is_teller_till_elsewhere(const api::TillRecord& record, std::string_view user_id, std::string_view device_id) {
  return record.teller_id == user_id && record.status == "open" && record.device_id && !record.device_id->empty() &&
         !device_ids_equal(*record.device_id, device_id);
}

// For a teller's open till this is the exact opposite of is_teller_till_elsewhere: a till with a
// missing or empty terminal id counts as here, so one of the two holds, not both.
bool is_teller_till_here(const api::TillRecord& record, std::string_view user_id, std::string_view device_id) {
  return record.teller_id == user_id && record.status == "open" &&
         (!record.device_id || record.device_id->empty() || device_ids_equal(*record.device_id, device_id));
}

bool ranks_at_least(std::string_view a, std::string_view b) {
  const auto ta = instant(a);
  const auto tb = instant(b);
  // An unreadable b ranks as high as a only if a is unreadable too; a readable b beats an
  // unreadable a on the next line.
  if (!tb) return !ta;
  if (!ta) return true;
  return *tb >= *ta;
}

std::optional<TillElsewhereView> newest_open_till_elsewhere(const std::vector<api::TillRecord>& records,
                                                            std::string_view user_id, std::string_view device_id) {
  const api::TillRecord* best = nullptr;
  for (const api::TillRecord& r : records) {
    if (!is_teller_till_elsewhere(r, user_id, device_id)) continue;
    // The current best goes in first, so a tie moves on to the later row. With rows opened at
    // 09:00, an unreadable time and 09:00 again, the second loses to the first and the third
    // replaces it.
    if (best == nullptr || ranks_at_least(best->opened_at, r.opened_at)) best = &r;
  }
  if (best == nullptr) return std::nullopt;
  return view_of(*best);
}

OpenTillCheck pick_other_open_till(const std::optional<api::TillPreFill>& server_word, std::string_view device_id,
                                   const std::optional<LanTillCandidate>& candidate, bool teller_peer_live) {
  if (!server_word) {
    // A candidate with this terminal's own id is no conflict and is treated like no candidate at
    // all.
    if (!candidate || device_ids_equal(candidate->device_id, device_id)) {
      return Clear{teller_peer_live ? api::TillVerification::lan : api::TillVerification::unverified};
    }
    return Elsewhere{TillElsewhereView{candidate->till_id, candidate->device_code, std::nullopt, candidate->opened_at, "lan"}};
  }
  const auto here = Uuid::parse(device_id);
  for (const api::TillBrief& brief : server_word->open_elsewhere) {
    // If this terminal's id is not a UUID, no entry can be matched to it, so the first one listed
    // counts as elsewhere.
    if (brief.device_id.has_value() && here && brief.device_id.value() == *here) continue;
    return Elsewhere{TillElsewhereView{brief.id.to_string(), text_of(brief.device_code), text_of(brief.device_label),
                                       brief.opened_at.to_rfc3339(), "server"}};
  }
  // Reached only when no entry above named another terminal. A till that is present but not open
  // blocks nothing.
  if (!server_word->open_till.has_value() || server_word->open_till.value().status != api::TillStatus::open) {
    return Clear{api::TillVerification::server};
  }
  api::TillRecord record = ledger_ops::till_record_from_server(server_word->open_till.value());
  if (!record.device_id || device_ids_equal(*record.device_id, device_id)) return Resume{std::move(record)};
  return Elsewhere{view_of(record)};
}

LanTillWord lan_peer_open_tills(lan::LanTills* lan, std::string_view user_id) {
  LanTillWord word;
  if (lan == nullptr) return word;
  for (lan::PeerTill& t : lan->live_peer_tills()) {
    if (t.person_id != user_id || t.till_id.empty()) continue;
    word.candidate = LanTillCandidate{std::move(t.till_id), std::move(t.device_id), std::move(t.opened_at),
                                      std::move(t.device_code)};
    // One till is enough for the decision, so later announcements are not looked at; whether a
    // teller peer is live is still asked below.
    break;
  }
  word.teller_peer_live = lan->teller_peer_live();
  return word;
}

Result<std::optional<TillElsewhereView>> check_till_elsewhere(store::Store& store, const session::SessionSlot& session,
                                                              std::string_view device_id, lan::LanTills* lan) {
  auto context = till_session_context(session);
  if (!context) return fail(std::move(context.error()));
  // A failed ledger query counts as no rows, so the LAN can still answer; only a missing session
  // context is returned as an error.
  const auto records = ledger_branch_tills(store, context->branch_id).value_or(std::vector<api::TillRecord>{});
  if (auto found = newest_open_till_elsewhere(records, context->user_id, device_id)) return found;
  const LanTillWord word = lan_peer_open_tills(lan, context->user_id);
  // Without a service word the result is Elsewhere or Clear, never Resume, so everything but
  // Elsewhere can be returned as an empty optional.
  auto check = pick_other_open_till(std::nullopt, device_id, word.candidate, word.teller_peer_live);
  if (auto* elsewhere = std::get_if<Elsewhere>(&check)) return std::optional<TillElsewhereView>(elsewhere->view);
  return std::optional<TillElsewhereView>();
}

}  // namespace velto::till_ops
