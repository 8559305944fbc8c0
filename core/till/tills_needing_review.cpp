#include "core/till/tills_needing_review.h"

#include <cstdint>
#include <string_view>

namespace velto::till {
namespace {

constexpr std::int64_t kReviewWindowSeconds = 172'800;

// json_valid guards json_extract, which raises on malformed JSON and would fail the whole
// statement. The sort is by instant (julianday), not by the stored text, so tills stored with
// different offsets are cut at LIMIT 20 correctly.
constexpr std::string_view kTillsNeedingReviewSql =
    "SELECT id FROM ledger_tills\n"
    "WHERE complete=1 AND (status='open'\n"
    "  OR (datetime(COALESCE(closed_at, opened_at)) >= datetime(?1)\n"
    "      AND COALESCE(CASE WHEN json_valid(raw) THEN json_extract(raw, '$.reconciliation_status') END,\n"
    "                   'unreviewed') <> 'clean'))\n"
    "ORDER BY julianday(COALESCE(closed_at, opened_at)) DESC, id DESC LIMIT 20";

}  // namespace

std::string review_cutoff_text(const Clock& clock) {
  DateTime cutoff = clock.now();
  cutoff.unix_seconds -= kReviewWindowSeconds;
  return cutoff.to_rfc3339(UtcStyle::plus_zero);
}

Result<std::vector<std::string>> tills_needing_review(sqlite::Connection& db, const Clock& clock) {
  const std::string cutoff = review_cutoff_text(clock);
  auto ids = db.query_all<std::string>(kTillsNeedingReviewSql, cutoff);
  if (!ids) return fail(sqlite::to_velto_error(ids.error()));
  return std::move(*ids);
}

}  // namespace velto::till
