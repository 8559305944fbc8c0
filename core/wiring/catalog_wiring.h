// The core's catalog refresh and pulled-row pass: the core's store, network, session and shared
// menu handed to the sync area's routines (core/sync/catalog_refresh.h,
// core/sync/pulled_catalog_rows.h).
//
// refresh_catalog blocks its thread (run it on a core task); the picture sets are computed for
// the core's display locale when the refresh starts and the branch signed in when they are asked
// for. The pulled-row pass gets its hooks bound to the core: the session's teller row refresh and
// its tax policy (session::set_session_org_settings); the floor's steps call the floor area
// themselves.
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

// The hooks of the pulled-row pass on this core (the pull driver runs the pass with them too).
sync::PulledRowsHooks pulled_rows_hooks(Core& core, std::string_view branch_id);
void apply_pulled_catalog_rows(Core& core, std::string_view branch_id);

}  // namespace velto
