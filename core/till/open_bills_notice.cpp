/*
 * Folds a till's open bills into one notice, then renders it for a screen. build_open_bills_notice
 * takes the current time as an argument and passes over the bills once against a cutoff fixed
 * beforehand; open_bills_notice_view copies the figures and writes the times as text.
 */
#include "core/till/open_bills_notice.h"

#include <algorithm>
#include <limits>

#include "base/wide_int.h"

namespace velto::till {

std::optional<api::OpenBillsNotice> build_open_bills_notice(std::span<const OpenBill> bills,
                                                            std::int64_t seated_tables, std::int64_t old_bill_hours,
                                                            const std::optional<DateTime>& since, const DateTime& now) {
  if (bills.empty()) return std::nullopt;
  const std::int64_t hours =
      std::clamp<std::int64_t>(old_bill_hours, 1, std::numeric_limits<std::int32_t>::max());
  // Done in 128 bits because nanoseconds overflow int64 after about 292 years, and the largest
  // accepted threshold reaches far beyond that.
  const i128 cutoff_nanos = static_cast<i128>(now.unix_seconds - hours * 3600) * 1'000'000'000 + now.nanos;

  api::OpenBillsNotice n;
  n.old_bill_hours = static_cast<std::int32_t>(hours);
  n.open_bills_count = static_cast<std::int64_t>(bills.size());
  n.seated_tables_count = seated_tables;
  n.since = since;
  i128 amount = 0;
  for (const OpenBill& bill : bills) {
    // Added before the time is parsed, so that a bill skipped below is still in the total.
    amount += bill.amount;
    auto at = DateTime::parse_rfc3339(bill.opened_at);
    if (!at) continue;
    // The same_instant test comes first so that an equal instant written in another offset does
    // not displace the bill found earlier.
    if (!n.oldest_opened_at || (!at->same_instant(*n.oldest_opened_at) && *at < *n.oldest_opened_at))
      n.oldest_opened_at = *at;
    const i128 at_nanos = static_cast<i128>(at->unix_seconds) * 1'000'000'000 + at->nanos;
    if (at_nanos < cutoff_nanos) ++n.old_bills_count;
  }
  n.open_bills_amount = saturate_i64(amount);
  return n;
}

OpenBillsNoticeView open_bills_notice_view(const api::OpenBillsNotice& notice) {
  OpenBillsNoticeView view{.open_bills_count = notice.open_bills_count,
                           .open_bills_amount_minor = notice.open_bills_amount,
                           .old_bills_count = notice.old_bills_count,
                           .old_bill_hours = notice.old_bill_hours,
                           .seated_tables_count = notice.seated_tables_count};
  if (notice.oldest_opened_at) view.oldest_opened_at = notice.oldest_opened_at->to_rfc3339();
  if (notice.since) view.since = notice.since->to_rfc3339();
  return view;
}

}  // namespace velto::till
