// The review, cash spot and waste calls of the core: till_ops' review and sign-off, the till's
// cash spot looks and the waste area bound to the core's store, session, locale, clocks, LAN device
// id and REST configuration. After a call that queued or revived commands the event publisher is
// started (the scheduler's sync soon), so they go out as soon as the service can be reached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/ledger_ops/cash_spot_view.h"
#include "core/till/cash_spot.h"
#include "core/till_ops/manager_signoff.h"
#include "core/till_ops/review.h"
#include "core/waste/waste.h"
#include "core/waste/waste_lists.h"

namespace velto {

class Core;

till_ops::ReviewEnv review_env(Core& core);

Result<std::uint32_t> refresh_review_flags(Core& core);
till_ops::ManagerActionsView pending_manager_actions(Core& core);
// The publisher starts once commands may be pending again, also when the sign-off then failed.
Result<till_ops::BatchAuthorizeView> authorize_manager_actions(Core& core, std::string_view pin,
                                                               const std::vector<std::string>& chosen_ids);

till::SpotEnv spot_env(Core& core);
// A look at the current open till ("till" "no open till" without one).
Result<till::SpotLook> record_cash_spot_look(Core& core, const std::optional<api::ApprovalView>& approval);
Result<till::SpotViewLineView> record_cash_spot_print(Core& core, std::string_view view_id);
// The spot check of this terminal's open till, in this order: the close figures (their refusals);
// the access, decided without spending anything (till::cash_spot_access_fits: a holder of the
// capability, or an approval whose entry fits; else forbidden "till" "spot.needs_pin" and no
// request goes out); with an approval and online, the service's report fetched with it and kept;
// the local report; the look recorded, which spends the approval in its own transaction.
Result<ledger_ops::CashSpotView> cash_spot_view(Core& core, const std::optional<api::ApprovalView>& approval);

waste::WasteEnv waste_env(Core& core);
Result<waste::WasteRecordedView> record_waste(Core& core, const waste::WasteInput& input,
                                              const std::optional<api::ApprovalView>& approval);

}  // namespace velto
