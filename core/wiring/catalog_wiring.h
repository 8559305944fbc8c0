// The core's catalog refresh and pulled-row pass: the core's store, network, session and shared
// menu handed to the sync area's routines (core/sync/catalog_refresh.h,
// core/sync/pulled_catalog_rows.h).
//
// refresh_catalog blocks its thread (run it on a core task); the picture sets are computed for
// the core's display locale when the refresh starts and the branch signed in when they are asked
// for. The pulled-row pass runs on the core's store, shared menu and session (it refreshes the
// session's teller row and tax policy itself).
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/sync/catalog_refresh.h"
#include "core/sync/pulled_catalog_rows.h"

namespace velto {

class Core;

sync::CatalogRefreshContext catalog_refresh_context(Core& core);
// refresh_catalog_task on the core: `force` asks the unified document whole; a refresh that stored
// the catalog then fetches the branch profile (fetch_branch_profile).
Result<void> refresh_catalog(Core& core, bool force);

void apply_pulled_catalog_rows(Core& core, std::string_view branch_id);

}  // namespace velto
