/*
 * Turns a branch's loyalty settings into a plain struct and words its balances in the right unit.
 * Reading is forgiving, member by member, while the labels depend only on the locale and the mode,
 * so they need no store or session.
 */
#include "core/customers/loyalty_program.h"

#include <utility>

#include "core/session/branch_settings.h"
#include "core/text/catalog.h"

namespace velto::customers {

LoyaltyProgramSettings loyalty_program_settings(const json::Value* settings) {
  LoyaltyProgramSettings out;
  if (settings == nullptr || !settings->is_object()) return out;
  // The pointer is tested before the value: a stored false is a real answer, while a member that
  // is not a boolean leaves the default.
  if (const json::Value* v = settings->find("enabled"); v != nullptr && v->as_bool()) out.enabled = *v->as_bool();
  auto text = [&](std::string_view key) -> const std::string* {
    const json::Value* v = settings->find(key);
    return v != nullptr ? v->as_string() : nullptr;
  };
  if (const std::string* s = text("mode")) out.mode = *s;
  if (const std::string* s = text("program_name")) out.program_name = *s;
  if (const std::string* s = text("program_name_ar")) out.program_name_ar = *s;
  return out;
}

// The comparison is exact, so "Visits" or an empty mode counts points. Both key choices below go
// through here, which keeps the unit and the counted text in agreement.
bool counts_visits(std::string_view mode) { return mode == "visits"; }

namespace {
std::string_view unit_key(std::string_view mode) {
  return counts_visits(mode) ? "loyalty.unit_orders" : "loyalty.unit_points";
}
// The unit's counted family: the units themselves are bare plural nouns ("نقاط"), which cannot
// answer a count of 0 or 100 ("100 نقطة").
std::string_view count_key(std::string_view mode) {
  return counts_visits(mode) ? "loyalty.orders_count" : "loyalty.points_count";
}
}  // namespace

std::string loyalty_unit_label(std::string_view locale, std::string_view mode) {
  return text::catalog_lookup(locale, unit_key(mode));
}

std::string loyalty_count_label(std::string_view locale, std::string_view mode, std::int64_t count) {
  return text::counted_text(locale, count_key(mode), "{count}", count);
}

Result<LoyaltyProgramSettings> read_loyalty_program(store::Store& store, const session::SessionSlot& session) {
  auto read = session::read_branch_settings(store, session, session::kLoyaltySettings);
  if (!read) return fail(std::move(read.error()));
  // Settings that were not found become a null pointer and so the defaults; that is a success, not
  // an error.
  return loyalty_program_settings(read->value ? &*read->value : nullptr);
}

}  // namespace velto::customers
