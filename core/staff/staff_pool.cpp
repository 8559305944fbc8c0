/*
 * Works out how much of a branch's daily staff-drink allowance is gone and what one more drink
 * would do to it. The status and the preview take the same path: branch id from the session, pool
 * settings, business date, then the ledger's units for that date, and a failed step ends the call
 * with its error. The preview also adds the units marked in the cart before judge_staff_units
 * applies the one-unit rule to the whole quantity. Nothing is kept between calls, so a changed
 * setting, zone or ledger row counts from the next call on.
 */
#include "core/staff/staff_pool.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/sqlite/db_error.h"
#include "core/cart/staff_drinks.h"
#include "core/print/time_format.h"
#include "core/session/branch_settings.h"
#include "core/session/manager_approval.h"
#include "core/session/session_decision.h"
#include "core/text/catalog.h"
#include "rules/business_date.h"

namespace velto::staff {

namespace {

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// Clamps while still in 64 bits: 3,000,000,000 becomes 2,147,483,647 and -5 becomes 0. Casting
// first could turn a large count into a negative one.
std::int32_t clamp_units(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kI32Max)); }

}  // namespace

Result<rules::StaffPoolSettings> load_staff_pool_settings(store::Store& store, const session::SessionSlot& session) {
  auto read = session::read_branch_settings(store, session, session::kStaffPoolSettings);
  if (!read) return fail(std::move(read.error()));
  // A read that worked can still hold no value. The two cases stay apart, so a failed read is not
  // taken for a pool that was never set up.
  if (!read->value) return rules::StaffPoolSettings{};
  return cart::parse_staff_pool_settings(*read->value);
}

std::string business_date_of(store::Store& store, const DateTime& now) {
  const rules::LocalDate day = rules::local_date_in(print::branch_tz(store), now);
  // The zero padding matters, because the ledger query compares dates as text: "2026-1-5" would
  // match no row stored as "2026-01-05" and the day would count as unused.
  return fmt::format("{:04}-{:02}-{:02}", day.year, day.month, day.day);
}

// SUM over no rows is NULL in SQL, and COALESCE turns it into 0, so a day without drinks is a
// valid count and not an error.
Result<std::int32_t> staff_drinks_used_on(sqlite::Connection& conn, std::string_view branch_id,
                                          std::string_view business_date) {
  // SUM over integers past 64 bits fails in SQLite; the sum of a day's rows never comes near.
  auto sum = conn.query_one<std::int64_t>(
      "SELECT COALESCE(SUM(quantity),0) FROM ledger_staff_drinks WHERE branch_id=?1 AND business_date=?2", branch_id,
      business_date);
  if (!sum) return fail(sqlite::to_velto_error(sum.error()));
  return clamp_units(*sum);
}

Result<std::int32_t> staff_drinks_used_on(store::Store& store, std::string_view branch_id,
                                          std::string_view business_date) {
  // Takes the lock for this one query. Code that already holds it has the overload on the
  // connection.
  auto locked = store.store_lock();
  return staff_drinks_used_on(locked.conn(), branch_id, business_date);
}

rules::StaffDrinkDecision judge_staff_units(const rules::StaffPoolSettings& settings, std::string_view business_date,
                                            std::string_view item_id, std::string_view note, std::int32_t used,
                                            std::int64_t quantity) {
  // The rule adds one unit to what was taken; the other units of the drink go in before it.
  const std::int64_t units = std::clamp<std::int64_t>(quantity, 1, kI32Max);
  // Example: 1 used and quantity 3 give before = 1 + 3 - 1 = 3; the rule adds its unit and the day
  // stands at 4, which is 2 over an allowance of 2. The sum is made in 64 bits, since two large
  // 32-bit values could overflow, and is clamped afterwards.
  const std::int32_t before = clamp_units(std::int64_t{std::max(used, 0)} + units - 1);
  rules::StaffDrinkDecision decision = rules::judge_staff_drink(settings, business_date, item_id, note, before);
  // The rule was given `before`, which already holds the drink's other units. A refused drink
  // takes none, so the tally is rebuilt from `used`: with 1 used and quantity 5 it says 1, not 5.
  if (decision.refusal) decision.day = rules::new_allowance_tally(business_date, settings.daily_allowance, used);
  return decision;
}

std::string count_notice_text(std::string_view locale, std::string_view key, std::int32_t count) {
  std::string text = text::catalog_lookup(locale, key);
  const std::string digits = std::to_string(count);
  constexpr std::string_view kCount = "{count}";
  // The search goes on behind the digits just inserted, so a text with several placeholders gets
  // each of them filled.
  for (std::size_t at = text.find(kCount); at != std::string::npos; at = text.find(kCount, at + digits.size())) {
    text.replace(at, kCount.size(), digits);
  }
  return text;
}

std::string staff_pool_notice(const rules::StaffPoolDay& day, std::string_view locale) {
  // The last text is reached when the allowance is used up exactly, such as 2 of 2: nothing over
  // and nothing remaining.
  if (day.over > 0) return count_notice_text(locale, "staff_pool.over_today", day.over);
  if (day.remaining > 0) return count_notice_text(locale, "staff_pool.left_today", day.remaining);
  return text::catalog_lookup(locale, "staff_pool.none_left");
}

std::string refusal_text(rules::StaffDrinkRefusal refusal, std::string_view locale) {
  // Without a default branch, compilers can warn when a new refusal has no text here. The empty
  // string after the switch covers a value outside the enumeration.
  switch (refusal) {
    case rules::StaffDrinkRefusal::poolOff:
      return text::catalog_lookup(locale, "staff_pool.refused.off");
    case rules::StaffDrinkRefusal::noEligibleItems:
      return text::catalog_lookup(locale, "staff_pool.refused.no_items");
    case rules::StaffDrinkRefusal::itemNotEligible:
      return text::catalog_lookup(locale, "staff_pool.refused.item");
    case rules::StaffDrinkRefusal::noteRequired:
      return text::catalog_lookup(locale, "staff_pool.refused.note");
  }
  return {};
}

Result<StaffPoolStatusView> staff_pool_status(const StaffEnv& env) {
  auto branch = env.cart.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto settings = load_staff_pool_settings(env.cart.store, env.cart.session);
  if (!settings) return fail(std::move(settings.error()));
  const std::string date = business_date_of(env.cart.store, env.now());
  auto used = staff_drinks_used_on(env.cart.store, *branch, date);
  if (!used) return fail(std::move(used.error()));
  StaffPoolStatusView view;
  view.day = rules::new_allowance_tally(date, settings->daily_allowance, *used);
  // An enabled pool with an empty item list is shown as inactive; the tally and the notice are
  // filled in either way.
  view.active = settings->enabled && !settings->eligible_item_ids.empty();
  view.eligible_item_ids = settings->eligible_item_ids;
  view.notice = staff_pool_notice(view.day, env.cart.locale);
  view.resets_note = text::catalog_lookup(env.cart.locale, "staff_pool.resets");
  return view;
}

session::ActDecisionView staff_drink_access(const StaffEnv& env) {
  return session::decide_named_capability(env.cart.session, env.cart.locale, kStaffDrinkCapability, std::nullopt,
                                          std::nullopt, std::nullopt);
}

// Tests for "deny" and not for "allow", so that "needs_approval" passes too: a manager's PIN can
// still open the way through approve_staff_drink.
bool can_record_staff_drink(const StaffEnv& env) { return staff_drink_access(env).decision != "deny"; }

Result<api::ApprovalView> approve_staff_drink(const StaffEnv& env, std::string_view pin) {
  // Passes the same capability and the same empty arguments as staff_drink_access, so the approval
  // answers the very question asked there.
  return session::approve_capability(env.cart.session, env.cart.store, env.cart.locale, pin, kStaffDrinkCapability,
                                     std::nullopt, std::nullopt, std::nullopt);
}

Result<StaffDrinkPreviewView> preview_staff_drink(const StaffEnv& env, const StaffDrinkInput& input) {
  auto branch = env.cart.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto settings = load_staff_pool_settings(env.cart.store, env.cart.session);
  if (!settings) return fail(std::move(settings.error()));
  const std::string date = business_date_of(env.cart.store, env.now());
  auto used = staff_drinks_used_on(env.cart.store, *branch, date);
  if (!used) return fail(std::move(used.error()));
  // Leaves out the input's own line, whose units would otherwise count twice: once as marked and
  // once as the quantity being judged.
  const std::int64_t marked = cart::marked_staff_units(env.cart.store, input.line_key);
  StaffDrinkPreviewView view;
  view.decision = judge_staff_units(*settings, date, input.menu_item_id, input.note, clamp_units(std::int64_t{*used} + marked),
                                    input.quantity);
  view.access = staff_drink_access(env);
  // A missing note does not block, as it can still be typed in. Being over the allowance does not
  // block either; it only sets the warning below.
  view.can_record = view.access.decision != "deny" &&
                    (!view.decision.refusal || *view.decision.refusal == rules::StaffDrinkRefusal::noteRequired);
  if (view.decision.refusal) view.refusal_text = refusal_text(*view.decision.refusal, env.cart.locale);
  if (view.decision.over_allowance) view.warning = text::catalog_lookup(env.cart.locale, "staff_pool.over_warning");
  // The day here already includes this drink unless it was refused, so taking the last unit reads
  // as nothing left.
  view.notice = staff_pool_notice(view.decision.day, env.cart.locale);
  return view;
}

}  // namespace velto::staff
