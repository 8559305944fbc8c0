// Pay-out notices and expense-advance tags.
//
// A pay-out may carry an expense-advance tag ("expense_advance_to": a person of the branch). When
// the service takes the pay-out but refuses the tag (forbidden EMPLOYEE_INACTIVE, 403
// EMPLOYEE_INACTIVE or MODULE_OFF, a 404 about an "employee"), explain_advance_tag_refusal drops
// the tag from the queued command and hands back the item to send again at once. For a
// "cash_movement" (not a mirrored one) it also leaves a notice for the till, in the current
// language, naming the person from the kept people list. The payload rewrite and the notice are
// one store transaction: both or neither. Then a warning is logged and the command's views are
// published.
//
// "till_wenra.pay_out_notices" holds the notices as a JSON array of texts, oldest first. Appending
// and taking are each one store transaction, so racing appenders and takers see every notice
// exactly once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/outbox.h"

namespace velto::store {
class Store;
}  // namespace velto::store
namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::staff {

inline constexpr std::string_view kPayOutNoticesKey = "till_wenra.pay_out_notices";

// `status` and `body`: the refused answer, when the service answered (the code of a 403 is read
// from its body). None when the refusal is not about the tag or the rewrite failed.
std::optional<store::OutboxEntry> explain_advance_tag_refusal(store::Store& store, obs::EventLogRing* log,
                                                              std::string_view language, const store::OutboxEntry& item,
                                                              const VeltoError& error, std::uint16_t status = 0,
                                                              const std::optional<std::string>& body = std::nullopt);

// The notices, oldest first, leaving an empty list behind; never fails (a failure reads as none).
// An empty list is read apart and answered without a write transaction (the till's screen asks on
// each pass).
std::vector<std::string> take_pay_out_notices(store::Store& store);

}  // namespace velto::staff
