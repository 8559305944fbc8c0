// What a dead outbox item says and which capability the server refused for it, and the retry
// delay of a failed replay.
//
// sync_error_text (the staff read it later, in the UI's language where the answer allows):
// 1. an answer with a text "code": for "cash_movement", EMPLOYEE_INACTIVE and MODULE_OFF have
//    their own texts; otherwise "sync.err_<code>" then "err.<code>" (code lower-cased), the first
//    the catalog knows whose text holds no "{";
// 2. the answer's message ("error", "message", "detail"), except for an Arabic UI, a 404, or a
//    message that is only an HTTP reason phrase; one leading "Conflict: ", "Bad request: ",
//    "Not found: " or "Forbidden: " is dropped;
// 3. by status: 401/403 "err.not_allowed"; 404 "sync.err_sale_missing" for "void_order", else
//    "sync.err_missing"; anything else "sync.refused".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::sync {

// A failed replay request's HTTP status and answer text (none when the server did not answer).
struct ErrorAnswer {
  std::uint16_t status = 0;
  std::string body;
};

std::string sync_error_text(std::string_view locale, std::string_view op_type, std::uint16_t status,
                            std::string_view answer);
// The text a dead item keeps: `message` unchanged without an answer, else sync_error_text.
std::string dead_item_text(const std::optional<ErrorAnswer>& answer, std::string_view locale,
                           std::string_view op_type, std::string_view message);
// The capability a refusal of the command names: fixed per operation type, or for a sale and a
// ticket settle the capability of the discount it gives (none without one or for a payload that
// is not JSON).
std::optional<std::string> capability_for_op(std::string_view op_type, std::string_view payload);

// Milliseconds before the n-th retry of item `seq`: 2000 doubled per try (n clamped to 1..30),
// capped at 300000, plus a jitter of 0..999 from the seq, capped at 300000 again.
std::int64_t retry_backoff_ms(std::int64_t n, std::int64_t seq);

}  // namespace velto::sync
