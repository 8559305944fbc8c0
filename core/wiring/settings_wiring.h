// The reader of the branch settings the core fetches itself (the loyalty programme, the kitchen
// routing mode, the delivery settings): it serves the synced field or the cached copy and, for a
// cached (stale) answer, starts the setting's one fetch on a core task (the start rule is in
// core/session/settings_refresh.h, the fetches in core/sync/settings_fetch.h).
#pragma once

#include <chrono>

#include "base/error.h"
#include "core/net/bounded_call.h"
#include "core/session/branch_settings.h"

namespace velto {

class Core;

// The reader of one of the three sections (session::kLoyaltySettings, kRoutingModeSettings,
// kDeliverySettings): read_branch_settings, then for a cached answer the start rule, which may
// start the fetch on a core task. Returns at once; never waits for the fetch.
Result<session::BranchSettingsRead> read_setting_with_refresh(Core& core, const session::BranchSettingsSection& section,
                                                              std::chrono::milliseconds limit = net::kServerCallLimit);

}  // namespace velto
