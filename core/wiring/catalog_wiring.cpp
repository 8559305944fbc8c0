#include "core/wiring/catalog_wiring.h"

#include "core/core.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/store/store.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/sign_in_wiring.h"

namespace velto {

sync::CatalogRefreshContext catalog_refresh_context(Core& core) {
  return sync::CatalogRefreshContext{.store = core.store(),
                                     .net = core.net(),
                                     .session = core.session(),
                                     .menu = core.menu(),
                                     .clock = core.clock(),
                                     .sleeper = core.sleeper(),
                                     .locale = core.current_locale(),
                                     .base_url = core.base_url(),
                                     .images_dir = core.images_dir(),
                                     .animations_dir = core.animations_dir()};
}

// A refresh that stored the catalog fetches the branch profile too (time zone, code, footer, logo,
// and the open till's order-number base), as a completed sign-in does. The new menu is built here,
// on the refresh's own thread, with the combo sheets' groups, so that the screens' first calls
// after it find them made.
Result<void> refresh_catalog(Core& core, bool force) {
  auto refreshed = sync::refresh_catalog_task(catalog_refresh_context(core), force);
  if (refreshed) {
    fetch_branch_profile(core);
    (void)prepare_menu_for_screens(core);
  }
  return refreshed;
}

void apply_pulled_catalog_rows(Core& core, std::string_view branch_id) {
  sync::apply_pulled_catalog_rows(core.store(), core.menu(), &core.session(), branch_id,
                                  core.now_with_clock_skew().to_rfc3339());
}

}  // namespace velto
