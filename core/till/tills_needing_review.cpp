#include "core/till/tills_needing_review.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/time/datetime.h"

namespace velto::till {
namespace {

constexpr std::int64_t kReviewWindowSeconds = 172'800;
constexpr std::size_t kTillsReviewedAtOnce = 20;

// Every complete till with its close time (else opening time) as stored and whether its record
// says it was reconciled clean. The times are compared in C++ as parsed instants: SQLite's date
// functions read none of "t" as separator, a "UTC" suffix or a U+2212 minus, which the ledger's
// readers accept, so such a till would never be reviewed. json_valid guards json_extract, which
// raises on malformed JSON and would fail the whole statement. The retention pass keeps the
// closed tills to a few hundred, so reading them all is cheap.
constexpr std::string_view kCandidatesSql =
    "SELECT id, status='open', COALESCE(closed_at, opened_at),\n"
    "       COALESCE(CASE WHEN json_valid(raw) THEN json_extract(raw, '$.reconciliation_status') END,\n"
    "                'unreviewed') = 'clean'\n"
    "FROM ledger_tills WHERE complete=1";

struct Candidate {
  std::string id;
  std::optional<DateTime> at;  // none when the stored time does not read
};

// Newest instant first, ties by id descending; a till without an instant after all others.
bool newer_first(const Candidate& a, const Candidate& b) {
  if (a.at.has_value() != b.at.has_value()) return a.at.has_value();
  if (a.at && !a.at->same_instant(*b.at)) {
    if (a.at->unix_seconds != b.at->unix_seconds) return a.at->unix_seconds > b.at->unix_seconds;
    return a.at->nanos > b.at->nanos;
  }
  return a.id > b.id;
}

}  // namespace

std::string review_cutoff_text(const Clock& clock) {
  DateTime cutoff = clock.now();
  cutoff.unix_seconds -= kReviewWindowSeconds;
  return cutoff.to_rfc3339(UtcStyle::plus_zero);
}

Result<std::vector<std::string>> tills_needing_review(sqlite::Connection& db, const Clock& clock) {
  const std::int64_t cutoff_seconds = clock.now().unix_seconds - kReviewWindowSeconds;
  auto rows = db.query_all<std::string, std::int64_t, std::optional<std::string>, std::int64_t>(kCandidatesSql);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<Candidate> chosen;
  for (auto& [id, open, time, clean] : *rows) {
    std::optional<DateTime> at;
    if (time) {
      if (auto parsed = DateTime::parse_rfc3339(*time)) at = *parsed;
    }
    // Whole seconds, as the cutoff has always been compared.
    const bool recent = at && at->unix_seconds >= cutoff_seconds;
    if (open != 0 || (recent && clean == 0)) chosen.push_back(Candidate{std::move(id), at});
  }
  const std::size_t n = std::min(chosen.size(), kTillsReviewedAtOnce);
  std::partial_sort(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(n), chosen.end(), newer_first);
  std::vector<std::string> ids;
  ids.reserve(n);
  for (std::size_t i = 0; i < n; ++i) ids.push_back(std::move(chosen[i].id));
  return ids;
}

}  // namespace velto::till
