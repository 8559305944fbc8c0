// The open-bills notice of a till screen: how many bills are open, their total, the oldest one,
// how many are older than the branch's threshold, and the seated tables.
//
// build_open_bills_notice: none for no bills. The threshold counts as at least 1 hour; a bill is
// old when its opening time reads as RFC 3339 and lies strictly before now - hours. A bill whose
// time does not read counts in the count and the amount only. The oldest is the earliest readable
// instant, the first of equal ones. Sums saturate at the int64 limits. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "api/models/tills.h"
#include "base/time/datetime.h"

namespace velto::till {

struct OpenBill {
  std::string opened_at;  // as the ticket gives it
  std::int64_t amount = 0;
};

// The notice as a till screen shows it: times as RFC 3339 text in the offset they were read with.
struct OpenBillsNoticeView {
  std::int64_t open_bills_count = 0;
  std::int64_t open_bills_amount_minor = 0;
  std::optional<std::string> oldest_opened_at;
  std::int64_t old_bills_count = 0;
  std::int64_t old_bill_hours = 0;
  std::int64_t seated_tables_count = 0;
  std::optional<std::string> since;

  bool operator==(const OpenBillsNoticeView&) const = default;
};

OpenBillsNoticeView open_bills_notice_view(const api::OpenBillsNotice& notice);

std::optional<api::OpenBillsNotice> build_open_bills_notice(std::span<const OpenBill> bills,
                                                            std::int64_t seated_tables, std::int64_t old_bill_hours,
                                                            const std::optional<DateTime>& since, const DateTime& now);

}  // namespace velto::till
