/*
 * Works out whether a till's local ledger and the service agree on the money, and logs where they
 * do not. The pass checks its rate limit, collects till ids under the store lock, then handles
 * them one by one with that lock released. A feed sequence kept per till decides whether it is
 * compared again; a comparison runs through early exits, a time-limited request, the report cache
 * and two digests of the same shape.
 */
#include "core/ledger_ops/ledger_parity_pass.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/ledger_ops/till_fill.h"
#include "core/ledger_ops/till_history_fill.h"
#include "core/ledger_ops/till_report_cache.h"
#include "core/ledger_ops/till_report_view.h"
#include "core/net/bounded_call.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/till/local_till_report.h"
#include "core/till/parity.h"
#include "core/till/tills_needing_review.h"

namespace velto::ledger_ops {

std::optional<std::int64_t> parity_kv_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops quietly at the first character it cannot use: "4x" yields 4 with `at` on the
  // "x", so only the end check rejects it. 9223372036854775808 is refused through `ec`.
  if (ec != std::errc() || at != end) return std::nullopt;
  return value;
}

namespace {

std::optional<std::int64_t> kept_number(store::Store& store, std::string_view key) {
  auto text = store.kv_get(key);
  // A failed read and a missing key both count as no value.
  if (!text || !*text) return std::nullopt;
  return parity_kv_number(**text);
}

// One till held against the service's report (step 5 of the file comment, after the skip).
void compare_till(const ParityPassInputs& in, const std::string& till_id) {
  auto local = till::till_report_from_ledger(in.store, till_id);
  if (!local || !*local) return;
  const till::LedgerTillReport& ledger = **local;
  if (!ledger.complete || ledger.open_op_count != 0 || ledger.unconfirmed_count != 0) return;
  // Only what the session may read: an open till's report to someone who sees its figures.
  const json::Value* status = ledger.till.is_object() ? ledger.till.find("status") : nullptr;
  // A till whose status is missing or not a text counts as not open, so the check below does not
  // hold it back.
  const bool open = status != nullptr && status->as_string() != nullptr && *status->as_string() == "open";
  if (open && !in.reads_open_tills) return;

  auto fetched = net::bounded_server_call(in.sleeper, [&](std::stop_token stop) {
    return fetch_till_report(in.net, till_id, std::nullopt, std::move(stop));
  });
  if (!fetched) return;
  (void)till_reports_put(in.store, till_id, *fetched);

  // The cache is asked again instead of using the fetched report directly, because it decides
  // whether that report is current for this till.
  auto current = current_till_report(in.store, till_id);
  if (!current || !*current) return;
  auto view = till_report_view_from_ledger(in.store, till_id, ledger, in.label);
  if (!view) return;
  const std::vector<std::string> lines =
      till::diff_report_figures("till " + till_id + " server vs local",
                                till_report_digest(server_till_report_view(*fetched, 0, in.label)),
                                till_report_digest(*view));
  till::report_parity_divergence(in.log, till::kParityKindMoney, lines);
  if (!lines.empty()) in.store.publish_view_change(store::view::tills);
}

}  // namespace

void ledger_parity_pass(const ParityPassInputs& in) {
  const std::int64_t now = in.store.clock().now_unix_millis();
  const std::int64_t last = kept_number(in.store, kParityCheckedAtKey).value_or(0);
  // Widened because a kept start may be any 64-bit number, and subtracting a large negative one
  // would overflow. At a difference of exactly 600,000 the pass runs.
  if (static_cast<__int128>(now) - last < kParityPassEveryMs || !in.online) return;
  (void)in.store.kv_set(kParityCheckedAtKey, std::to_string(now));

  std::vector<std::string> tills;
  {
    auto locked = in.store.store_lock();
    auto review = till::tills_needing_review(locked.conn(), locked.clock());
    if (review) tills = std::move(*review);
  }
  for (const std::string& till_id : tills) {
    // Read before the request: feed rows that arrive during it raise the sequence above the value
    // kept below, so a later pass compares the till again.
    const std::int64_t seq = till_max_srv_seq(in.store, till_id).value_or(0);
    const std::string seq_key = std::string(kParitySeqPrefix) + till_id;
    // An absent value never equals a number, so a till at sequence 0 is still compared the first
    // time.
    if (kept_number(in.store, seq_key) == seq) continue;
    compare_till(in, till_id);
    (void)in.store.kv_set(seq_key, std::to_string(seq));
  }
}

}  // namespace velto::ledger_ops
