/*
 * Maps reason words to the void and refund enums and settles which note goes with them. Both
 * parsers try the shared words first and end in "other", so neither can fail; only the note check
 * can refuse.
 */
#include "core/checkout/reason_words.h"

#include "rules/text.h"

namespace velto::checkout {

namespace {

// The reasons a void and a refund share; none for a word of neither.
template <class Reason>
std::optional<Reason> shared_reason(std::string_view text) {
  // Reason is either enum, and both need enumerators with these three names for the template to
  // compile.
  if (text == "customer_request" || text == "customer") return Reason::customer_request;
  if (text == "wrong_order" || text == "mistake") return Reason::wrong_order;
  if (text == "quality_issue" || text == "quality") return Reason::quality_issue;
  return std::nullopt;
}

}  // namespace

api::VoidReason parse_void_reason(std::string_view text) {
  return shared_reason<api::VoidReason>(text).value_or(api::VoidReason::other);
}

api::RefundReason parse_refund_reason(std::string_view text) {
  if (auto shared = shared_reason<api::RefundReason>(text)) return *shared;
  if (text == "overcharged") return api::RefundReason::overcharged;
  if (text == "late_or_undelivered" || text == "late") return api::RefundReason::late_or_undelivered;
  if (text == "goodwill") return api::RefundReason::goodwill;
  return api::RefundReason::other;
}

Result<std::optional<std::string>> validate_reason_note(std::string_view reason_text, bool is_other,
                                                        const std::optional<std::string>& note) {
  if (note) {
    const std::string_view trimmed = rules::trim_white_space(*note);
    // A note of white space alone counts as no note and falls through to the checks below.
    if (!trimmed.empty()) return std::optional<std::string>(trimmed);
  }
  if (!is_other) return std::optional<std::string>{};
  const std::string_view reason = rules::trim_white_space(reason_text);
  // With is_other set and no note, the text "spilled" becomes the note itself, while " other " is
  // trimmed to "other" and refused.
  if (reason.empty() || reason == "other") {
    return fail(VeltoError::validation("note", "say why: a note is required when the reason is other"));
  }
  return std::optional<std::string>(reason);
}

}  // namespace velto::checkout
