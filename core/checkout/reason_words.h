// The reason words of a void or a refund, and the note that must come with the reason "other".
//
// Input words are compared byte for byte (no trimming, no case folding); every text maps to a
// reason, an unknown one to "other":
// | reason              | accepted words                       | void | refund |
// |---------------------|--------------------------------------|------|--------|
// | customer_request    | "customer_request", "customer"       | yes  | yes    |
// | wrong_order         | "wrong_order", "mistake"             | yes  | yes    |
// | quality_issue       | "quality_issue", "quality"           | yes  | yes    |
// | overcharged         | "overcharged"                        | -    | yes    |
// | late_or_undelivered | "late_or_undelivered", "late"        | -    | yes    |
// | goodwill            | "goodwill"                           | -    | yes    |
// | other               | any other text, "other" included     | yes  | yes    |
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "api/models/ticket_requests.h"
#include "base/error.h"

namespace velto::checkout {

api::VoidReason parse_void_reason(std::string_view text);
api::RefundReason parse_refund_reason(std::string_view text);

// The note a void or refund carries: the note trimmed (Unicode white space) when that leaves
// text; else, for the reason "other", the reason text trimmed, unless that is empty or exactly
// "other", which is validation "note": "say why: a note is required when the reason is other";
// else none.
Result<std::optional<std::string>> validate_reason_note(std::string_view reason_text, bool is_other,
                                                        const std::optional<std::string>& note);

}  // namespace velto::checkout
