/*
 * Connects the catalog refresh and the pulled catalog rows to a Core, by handing the sync
 * functions the core's services and a set of hooks. The hooks capture the core by reference and
 * read the locale, the branch and the stored revision when they are called, not when the context
 * is built. The core must therefore outlive any context or hooks made here. Both paths drop the
 * cached menu through the same call.
 */
#include "core/catalog_sync.h"

#include "core/core.h"
#include "core/menu/menu_slot.h"
#include "core/menu/unified_catalog.h"
#include "core/sync/catalog_urls.h"

namespace velto {

namespace {

// No session and a session without a branch look the same to the caller: both give nullopt.
std::optional<std::string> signed_in_branch(const Core& core) {
  auto snapshot = core.session_snapshot();
  return snapshot ? snapshot->branch_id : std::nullopt;
}

}  // namespace

sync::CatalogRefreshContext catalog_refresh_context(Core& core) {
  sync::CatalogRefreshHooks hooks{
      .image_urls = [&core] { return sync::catalog_image_urls(core.store(), core.current_locale(), signed_in_branch(core)); },
      .animation_urls = [&core] { return sync::recipe_animation_urls(core.store(), core.current_locale(), core.base_url()); },
      .refresh_branch_record = nullptr,
      .refresh_floor = nullptr,
      .invalidate_catalog_view = [&core] { menu::invalidate_catalog_view(core.menu()); },
      .stored_catalog_revision = [&core]() -> std::optional<std::int64_t> {
        // Without a stored document there is no revision to report. With one at revision 12, the
        // refresh asks the server for changes since 12, as the test of this code checks.
        auto doc = menu::load_unified_catalog(core.store());
        if (!doc) return std::nullopt;
        return doc->catalog_revision;
      },
  };
  return sync::CatalogRefreshContext{.store = core.store(),
                                     .net = core.net(),
                                     .session = core.session(),
                                     .clock = core.clock(),
                                     .sleeper = core.sleeper(),
                                     .images_dir = core.images_dir(),
                                     .animations_dir = core.animations_dir(),
                                     .hooks = std::move(hooks)};
}

Result<void> refresh_catalog(Core& core, bool force) { return sync::refresh_catalog_task(catalog_refresh_context(core), force); }

sync::PulledRowsHooks pulled_rows_hooks(Core& core) {
  return sync::PulledRowsHooks{.invalidate_catalog_view = [&core] { menu::invalidate_catalog_view(core.menu()); }};
}

void apply_pulled_catalog_rows(Core& core, std::string_view branch_id) {
  sync::apply_pulled_catalog_rows(core.store(), branch_id, pulled_rows_hooks(core));
}

}  // namespace velto
