/*
 * Binds the review, cash spot and waste functions to one Core. The environment structs are built
 * afresh for a call from the core's store, session, locale and clocks; the work is done elsewhere,
 * and a call that queued commands then asks the scheduler to sync soon. cash_spot_view has the
 * longest path: it joins the close figures, an optional fetch and the local report, and records
 * the look last.
 */
#include "core/wiring/review_wiring.h"

#include <utility>

#include "core/core.h"
#include "core/net/net_state.h"
#include "core/sync/scheduler.h"
#include "core/till/current_till.h"
#include "core/ledger_ops/till_history_fill.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto {

till_ops::ReviewEnv review_env(Core& core) {
  return till_ops::ReviewEnv{core.store(), core.session(), core.current_locale(), core.net().api_configuration()};
}

Result<std::uint32_t> refresh_review_flags(Core& core) {
  return till_ops::refresh_review_flags(review_env(core), std::nullopt);
}

till_ops::ManagerActionsView pending_manager_actions(Core& core) {
  return till_ops::pending_manager_actions(core.store(), core.session(), core.current_locale());
}

Result<till_ops::BatchAuthorizeView> authorize_manager_actions(Core& core, std::string_view pin,
                                                               const std::vector<std::string>& chosen_ids) {
  till_ops::SignOffOutcome outcome = till_ops::authorize_manager_actions(review_env(core), pin, chosen_ids);
  if (outcome.started) core.scheduler().request_sync_soon();
  return std::move(outcome.result);
}

// Carries both the skewed time and the skew itself as they are at this moment, so build a new one
// for each action and do not keep it.
till::SpotEnv spot_env(Core& core) {
  return till::SpotEnv{core.store(),         core.session(),           core.current_locale(),
                       core.lan_device_id(), core.now_with_clock_skew(), core.clock_skew()->load()};
}

Result<till::SpotLook> record_cash_spot_look(Core& core, const std::optional<api::ApprovalView>& approval) {
  auto till = till::require_open_till(core.store());
  if (!till) return fail(std::move(till.error()));
  auto look = till::record_cash_spot_look(spot_env(core), *till, approval);
  if (look) core.scheduler().request_sync_soon();
  return look;
}

Result<ledger_ops::CashSpotView> cash_spot_view(Core& core, const std::optional<api::ApprovalView>& approval) {
  // Taken first because the till id is needed by the fetch and the till by the look. The expected
  // cash and methods returned below come from here, so they date from before the fetch.
  auto figures = till_close_figures(core);
  if (!figures) return fail(std::move(figures.error()));
  const std::string locale = core.current_locale();
  if (auto allowed = till::cash_spot_access_fits(core.session(), core.store(), locale, approval); !allowed) {
    return fail(std::move(allowed.error()));
  }
  const auto session = core.session().snapshot();
  if (approval && session && session->online) {
    // The result is dropped on purpose: if the fetch fails, the report below is built from what
    // the store already holds.
    ledger_ops::refresh_till_report_with_approval(core.store(), core.net(), core.sleeper(), figures->till.id,
                                                  *approval);
  }
  auto report = till_report_local(core);
  if (!report) return fail(std::move(report.error()));
  // The last step that can fail. A report that could not be built has returned by now, so it costs
  // no approval.
  auto look = till::record_cash_spot_look(spot_env(core), figures->till, approval);
  if (!look) return fail(std::move(look.error()));
  core.scheduler().request_sync_soon();
  return ledger_ops::CashSpotView{.id = std::move(look->view_id),
                                  .report = std::move(*report),
                                  .expected_cash_minor = figures->expected_cash,
                                  .methods = std::move(figures->methods),
                                  .lines = std::move(look->views)};
}

// view_id is the id an earlier look returned, which cash_spot_view hands out as the id of its
// view.
Result<till::SpotViewLineView> record_cash_spot_print(Core& core, std::string_view view_id) {
  auto line = till::record_cash_spot_print(spot_env(core), view_id);
  if (line) core.scheduler().request_sync_soon();
  return line;
}

waste::WasteEnv waste_env(Core& core) {
  return waste::WasteEnv{core.store(),         core.session(),           core.current_locale(),
                         core.menu(),          menu_sources(core),       core.lan_device_id(),
                         core.now_with_clock_skew(), core.clock_skew()->load()};
}

Result<waste::WasteRecordedView> record_waste(Core& core, const waste::WasteInput& input,
                                              const std::optional<api::ApprovalView>& approval) {
  // A refused record is returned as it is, without a sync request.
  auto recorded = waste::record_waste(waste_env(core), input, approval);
  if (recorded) core.scheduler().request_sync_soon();
  return recorded;
}

}  // namespace velto
