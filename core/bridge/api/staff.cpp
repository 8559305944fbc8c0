// Bodies of the staff-drink, waste, attendance and manager review calls.
#include "core/bridge/gen/api.h"
#include "core/cart/staff_drinks.h"
#include "core/checkout/cart_rewards.h"
#include "core/core.h"
#include "core/menu/shared_menu.h"
#include "core/metrics/metrics_view.h"
#include "core/metrics/server_metrics.h"
#include "core/wiring/review_wiring.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_drink_rows.h"
#include "core/staff/staff_pool.h"
#include "core/waste/waste.h"
#include "core/waste/waste_lists.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/staff_wiring.h"

namespace velto::bridge::api {

// Runs the staff drink, waste, attendance and manager review calls, handing each routine the
// environment or the parts of the Core it needs. For drinks and waste a screen can preview an
// entry, obtain a manager's approval with a pin, and pass that approval to the call that records
// or marks it. Cart edits return their lines through lines_in_display_language. Two calls, the
// drink notices and the waste items, must not wait for a menu build, so they work from a menu
// already built.
Result<::velto::api::ApprovalView> approve_staff_drink(Core& core, std::string pin) {
  return staff::approve_staff_drink(staff_env(core), pin);
}

Result<::velto::api::ApprovalView> approve_waste(Core& core, std::string pin, waste::WasteInput input) {
  // The approval is asked for this very input, so the pin is judged with the item, quantity and
  // reason at hand.
  return waste::approve_waste(waste_env(core), pin, input);
}

Result<till_ops::BatchAuthorizeView> authorize_manager_actions(Core& core, std::string pin, std::vector<std::string> ids) {
  // One pin covers the whole list of ids, and the answer is a single view for the batch.
  return velto::authorize_manager_actions(core, pin, ids);
}

Result<std::vector<staff::BranchPersonView>> branch_people(Core& core) { return velto::branch_people(core); }

bool can_record_staff_drink(Core& core) { return staff::can_record_staff_drink(staff_env(core)); }

// Needs only the session and locale, so no waste environment is built for this yes or no.
bool can_record_waste(Core& core) { return waste::can_record_waste(core.session(), core.current_locale()); }

std::optional<cart::CartStaffSummary> cart_staff_summary(Core& core, std::optional<std::string> table_id) {
  // The cart code takes a plain string for the table, so an absent table is replaced by the
  // fallback here, as in the other cart calls below.
  return cart::cart_staff_summary(core.store(), table_id.value_or(""));
}

std::vector<std::string> drop_staff_marks_for_bill(Core& core, std::optional<std::string> table_id) {
  return checkout::clear_staff_marks_for_bill(cart_env(core), table_id.value_or(""));
}

Result<std::vector<cart::CartLineView>> edit_staff_drink_note(Core& core, std::optional<std::string> table_id,
                                                              std::string line_key, std::string note) {
  // The note is edited first, then the resulting lines are put in the display language, so the
  // screen gets them ready to show. Marking and unmarking a drink end the same way.
  return lines_in_display_language(core,
                                   cart::edit_staff_drink_note(cart_env(core), table_id.value_or(""), line_key, note));
}

Result<std::vector<cart::CartLineView>> mark_staff_drink(Core& core, std::optional<std::string> table_id,
                                                         std::string line_key, std::string note,
                                                         std::optional<::velto::api::ApprovalView> approval) {
  // Unlike its neighbours, this passes the table on as optional. The approval may be absent too;
  // whether one is needed is left to the staff rules.
  return lines_in_display_language(core, staff::mark_staff_drink(staff_env(core), table_id, line_key, note, approval));
}

till_ops::ManagerActionsView pending_manager_actions(Core& core) { return velto::pending_manager_actions(core); }

Result<waste::WastePreviewView> preview_waste(Core& core, waste::WasteInput input) {
  // Answers even while no menu is built, because the preview reads its one item for itself; the
  // lines are the same as with a built menu.
  return waste::preview_waste(waste_env(core), input);
}

Result<metrics::PosMetricsView> pos_metrics(Core& core, std::string preset, std::optional<std::string> from,
                                           std::optional<std::string> to) {
  // Gathers what the figures are read from in one place: the store, the session, the core's clock
  // and the locale for the labels.
  const metrics::MetricsSources sources{core.store(), core.session(), core.clock(), core.current_locale()};
  // The way to fetch server figures is built here and handed in, so the metrics routine itself
  // receives no network object among its sources.
  return metrics::pos_metrics(sources, metrics::MetricsQuery{std::move(preset), std::move(from), std::move(to)},
                              metrics::server_metrics_fetch(core.store(), core.net()));
}

std::vector<metrics::MetricsPresetView> pos_metrics_presets(Core& core) {
  return metrics::metric_presets(core.current_locale());
}

Result<staff::StaffDrinkPreviewView> preview_staff_drink(Core& core, staff::StaffDrinkInput input) {
  return staff::preview_staff_drink(staff_env(core), input);
}

Result<staff::StaffDrinkRecordedView> record_staff_drink(Core& core, staff::StaffDrinkInput input,
                                                         std::optional<::velto::api::ApprovalView> approval) {
  return velto::record_staff_drink(core, input, approval);
}

Result<waste::WasteRecordedView> record_waste(Core& core, waste::WasteInput input,
                                              std::optional<::velto::api::ApprovalView> approval) {
  return velto::record_waste(core, input, approval);
}

session::ActDecisionView staff_drink_access(Core& core) { return staff::staff_drink_access(staff_env(core)); }

Result<std::vector<staff::StaffDrinkDayView>> staff_drinks_today(Core& core) {
  return staff::staff_drinks_today(staff_env(core));
}

std::optional<std::string> staff_pool_note(Core& core, std::string order_id) {
  return staff::staff_pool_note(core.store(), order_id, core.current_locale());
}

Result<staff::StaffPoolStatusView> staff_pool_status(Core& core) { return staff::staff_pool_status(staff_env(core)); }

std::vector<std::string> take_staff_drink_notices(Core& core, std::optional<std::string> table_id) {
  // Quick: with no built menu, the staff marks are judged by the pool settings alone.
  ensure_menu_built(core);
  // The environment is a local copy, made after the build has been asked for, so the change below
  // affects this call alone.
  cart::CartEnv env = cart_env(core);
  // Without this, the cart code could build the menu itself and hold up the UI's thread. The build
  // just requested goes on as a task of the core, and a later call can use its result.
  env.menu_sources.may_build = false;
  return cart::take_staff_drink_notices(env, table_id.value_or(""));
}

Result<std::vector<cart::CartLineView>> unmark_staff_drink(Core& core, std::optional<std::string> table_id,
                                                           std::string line_key) {
  return lines_in_display_language(core, cart::unmark_staff_drink(cart_env(core), table_id.value_or(""), line_key));
}

Result<std::vector<waste::WasteIngredientView>> waste_ingredients(Core& core, std::string query) {
  return waste::waste_ingredients(waste_env(core), query);
}

Result<std::vector<waste::WasteItemView>> waste_items(Core& core, std::string query) {
  // Quick, on the UI's thread: from the built menu alone (the store is not read), or an empty list
  // while it is being built.
  const auto menu = menu_for_sync(core);
  // An empty list here is a success, not a failure, and looks the same as a search with no match.
  // The core publishes "menu" once the build is stored, which is the moment to ask again.
  if (menu == nullptr) return std::vector<waste::WasteItemView>{};
  return waste::waste_items(menu, query);
}

// Depends on the locale alone, so it answers without a session or a menu.
std::vector<waste::WasteReasonView> waste_reasons(Core& core) { return waste::waste_reasons(core.current_locale()); }

}  // namespace velto::bridge::api
