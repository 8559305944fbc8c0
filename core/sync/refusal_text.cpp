/*
 * Chooses the text for a queued operation the server refused, the capability tied to an operation,
 * and the wait before a retry. The text goes from most to least specific: a catalog entry for the
 * server's error code, then the server's own message, then a general text by status.
 */
#include "core/sync/refusal_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/decimal.h"
#include "base/json/json.h"
#include "core/net/server_error.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "core/store/names.h"
#include "rules/discount.h"

namespace velto::sync {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The catalog's text of `key`, none when the catalog does not know it.
std::optional<std::string> known_text(std::string_view locale, std::string_view key) {
  std::string text = text::catalog_lookup(locale, key);
  // The lookup gives back the key itself when it has no entry, which is how an unknown key is told
  // apart.
  if (text == key) return std::nullopt;
  return text;
}

bool is_reason_phrase(std::string_view message) {
  if (message == "error") return true;
  for (std::uint16_t status = 400; status <= 599; ++status) {
    if (net::status_reason(status) == message) return true;
  }
  return false;
}

std::optional<std::string> server_message_for_locale(std::string_view locale, std::uint16_t status,
                                                     std::string_view message) {
  // Server messages are not shown to Arabic readers, and a 404 is left to the caller's own texts.
  if (text::language_part(locale) == "ar" || status == 404) return std::nullopt;
  message = trim(message);
  // At most one prefix is dropped: "Conflict: Till is closed" becomes "Till is closed".
  for (std::string_view prefix : {"Conflict: ", "Bad request: ", "Not found: ", "Forbidden: "}) {
    if (message.starts_with(prefix)) {
      message.remove_prefix(prefix.size());
      break;
    }
  }
  // A message that is only a status's standard phrase tells the user nothing, so the caller falls
  // through to its general text.
  if (message.empty() || is_reason_phrase(message)) return std::nullopt;
  return std::string(message);
}

}  // namespace

std::string sync_error_text(std::string_view locale, std::string_view op_type, std::uint16_t status,
                            std::string_view answer) {
  if (auto code = net::error_body_code(answer)) {
    if (op_type == store::op::cash_movement && *code == "EMPLOYEE_INACTIVE") {
      return text::catalog_lookup(locale, "sync.err_advance_inactive");
    }
    if (op_type == store::op::cash_movement && *code == "MODULE_OFF") {
      return text::catalog_lookup(locale, "sync.err_advance_wenra_off");
    }
    const std::string lower = lower_ascii(*code);
    // The sync-specific key is tried first, so a code can read differently here than in the
    // general set. A text with a brace holds a placeholder that nothing here fills, so it is
    // passed over.
    for (const std::string& key : {"sync.err_" + lower, "err." + lower}) {
      if (auto text = known_text(locale, key); text && text->find('{') == std::string::npos) return *text;
    }
  }
  if (auto message = net::error_body_message(answer)) {
    if (auto text = server_message_for_locale(locale, status, *message)) return *text;
  }
  if (status == 401 || status == 403) return text::catalog_lookup(locale, "err.not_allowed");
  if (status == 404) {
    return text::catalog_lookup(locale, op_type == store::op::void_order ? "sync.err_sale_missing" : "sync.err_missing");
  }
  return text::catalog_lookup(locale, "sync.refused");
}

std::string dead_item_text(const std::optional<ErrorAnswer>& answer, std::string_view locale,
                           std::string_view op_type, std::string_view message) {
  if (!answer) return std::string(message);
  return sync_error_text(locale, op_type, answer->status, answer->body);
}

std::optional<std::string> capability_for_op(std::string_view op_type, std::string_view payload) {
  if (op_type == store::op::void_order) return "orders.void";
  if (op_type == store::op::void_ticket || op_type == store::op::void_ticket_line) return "tickets.void";
  if (op_type == store::op::refund_order) return "refunds.create";
  if (op_type == store::op::record_waste) return "inventory.waste.record";
  if (op_type == store::op::record_staff_drink) return "orders.staff_drink.record";
  if (op_type == store::op::spot_report_view) return "till.cash_spot_check";
  if (op_type != store::op::create_order && op_type != store::op::settle_open_ticket) return std::nullopt;

  auto parsed = json::parse(payload);
  if (!parsed) return std::nullopt;
  const json::Value* request = parsed->find("request");
  // The order fields may sit under request or at the top level; a request that is not an object is
  // ignored.
  const json::Value& source = request && request->is_object() ? *request : *parsed;
  auto text_of = [&](std::string_view key) -> std::optional<std::string> {
    const json::Value* v = source.find(key);
    const std::string* s = v ? v->as_string() : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
  };
  rules::RecordedDiscount recorded;
  const auto discount_id = text_of("discount_id");
  recorded.has_preset = discount_id && !discount_id->empty();
  recorded.dtype = text_of("discount_type");
  recorded.kind = text_of("discount_kind");
  if (const json::Value* v = source.find("discount_value"); v && v->is_number()) {
    if (auto d = v->as_double()) recorded.value = float_to_decimal(*d);
  }
  // A floating-point amount is ignored. Integers are clamped before the narrowing cast: 3000000000
  // becomes 2147483647 rather than a wrapped negative number.
  if (const json::Value* v = source.find("discount_amount"); v && !v->is_double()) {
    if (auto i = v->as_i64()) {
      recorded.amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          *i, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
  }
  auto act = rules::discount_act_of_order(recorded);
  if (!act) return std::nullopt;
  return std::string(rules::discount_capability(act->kind));
}

// The wait doubles per attempt from 2000 ms, plus 0 to 999 ms derived from seq so that items do
// not all retry in step. With n 1 and seq 1, 2654435761 % 1000 is 761, giving 2761. From n 9 the
// base is already at the cap, so the jitter no longer shows. Clamping n keeps the shift in range.
std::int64_t retry_backoff_ms(std::int64_t n, std::int64_t seq) {
  constexpr std::int64_t kCap = 300000;
  n = std::clamp<std::int64_t>(n, 1, 30);
  const std::int64_t base = std::min<std::int64_t>(std::int64_t{2000} << (n - 1), kCap);
  // Multiplied as unsigned because signed overflow is undefined; a wrapped product can come back
  // negative, and its remainder is then lifted into 0 to 999.
  const std::int64_t product =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(seq) * static_cast<std::uint64_t>(2654435761LL));
  std::int64_t jitter = product % 1000;
  if (jitter < 0) jitter += 1000;
  return std::min(base + jitter, kCap);
}

}  // namespace velto::sync
