// The catalog refresh: pulls the organisation's menu catalog from the cloud service into the
// catalog entries of the store ("catalog:*"), from which every catalog reader builds its model.
//
// One blocking call on a core thread (a task the core spawned): its requests go out one after
// another on the REST operations of api/, then the picture downloads through net::get_bytes (no
// bearer token, body capped at kPictureBodyCap). Nothing is written until every mandatory part
// has arrived; then all entries go in one store transaction, so a failed refresh leaves the
// previous catalog whole.
//
// | step | part                  | request / source                                   | failure            |
// |------|-----------------------|----------------------------------------------------|--------------------|
// | 1    | session               | org id and optional branch of the signed-in session| ends the refresh   |
// | 2    | "catalog:menu_items"  | GET /menu-items org_id, full=true[, branch_id]      | ends the refresh   |
// | 3    | "catalog:addons"      | the stored text when the branch's pull carries      | ends the refresh   |
// |      |                       | add-ons ("[]" when none), else GET /addon-items     |                    |
// | 4    | "catalog:categories"  | ListCategories, re-written compact in key order     | ends the refresh   |
// | 5    | "catalog:payment_methods" | ListPaymentMethods, unless the branch's pull    | dropped            |
// |      |                       | keeps them; re-written                              |                    |
// | 6    | "catalog:discounts"   | ListDiscounts, re-written                            | dropped            |
// | 7    | "catalog:unified"     | with a branch: GET /catalog/sync branch_id[, since] | dropped            |
// |      |                       | a reply {"changed":false} writes nothing            |                    |
// | 9    | the batch             | kv_set_batch of the parts kept, in this order       | ends the refresh   |
// |      |                       | then, on this thread, the stored lists' one-item    | never fails        |
// |      |                       | indexes (menu::prepare_item_indexes), so that no    |                    |
// |      |                       | screen's first read checks the new texts whole      |                    |
// | 10-11| after the batch       | delete "catalog:bundles"; the cached catalog view   | never fail         |
// |      |                       | dropped (menu_slot.h); publish "catalog" and        |                    |
// |      |                       | "payment_methods"                                   |                    |
// | 14-15| pictures, animations  | missing files in groups of 5, 15 s per cache        | never fail         |
// | 16   | the menu              | when any file was missing: the view dropped again   |                    |
// |      |                       | and "catalog" published again (it names the files)  |                    |
//
// Steps 12 and 13 (the branch record and the floor refreshed after the batch) come with their
// areas; until then they are skipped. Step 7's `since` is the "catalog_revision" of the stored
// unified document (menu::load_unified_catalog; none when absent or unreadable). Steps 14 and 15
// fetch what sync::catalog_image_urls and sync::recipe_animation_urls name for the run's locale,
// read after the batch, so the new catalog decides what is kept.
//
// The texts of /menu-items and /addon-items are kept as received, but only when they are JSON
// arrays: any other 2xx body fails the refresh with internal "decode: ..." before anything is
// written, so a proxy's page or a cut body never replaces a working catalog. Pictures are pruned
// only when the wanted set could be computed (the catalog's items loaded), so a catalog that
// cannot be read never empties the picture cache.
//
// refresh_catalog_task runs the refresh and then records the status of the branch's catalog
// stream (catalog_stream_status.h), success or failure alike; without a branch nothing is
// recorded. Two runs may overlap; each batch replaces its entries whole and the later one wins.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time/clock.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::sync {

inline constexpr std::size_t kPictureGroup = 5;
inline constexpr std::chrono::seconds kPicturePhaseLimit{15};
inline constexpr std::size_t kPictureBodyCap = 8u << 20;

// Everything one run works with; the references outlive the run.
struct CatalogRefreshContext {
  store::Store& store;
  net::NetState& net;
  const session::SessionSlot& session;
  menu::MenuSlot& menu;      // the shared menu, dropped before the change is told
  const Clock& clock;
  Sleeper& sleeper;
  std::string locale;        // the display locale the picture sets are computed for
  std::string base_url;      // the configured API base URL (relative animation paths)
  std::optional<std::filesystem::path> images_dir;
  std::optional<std::filesystem::path> animations_dir;
  std::chrono::nanoseconds picture_phase_limit = kPicturePhaseLimit;
};

// Steps 1 to 16.
Result<void> refresh_catalog_caches(const CatalogRefreshContext& ctx, bool force);
// The refresh, then the branch's catalog stream status; the refresh's outcome unchanged.
Result<void> refresh_catalog_task(const CatalogRefreshContext& ctx, bool force);

// True when `reply` is a JSON object whose member "changed" is false.
bool catalog_sync_unchanged(std::string_view reply);

// Steps 14 and 15 for one cache: with `wanted` known, drops the cached files it does not name and
// downloads those it names that are missing, `kPictureGroup` at a time: a group starts together and
// the next one only when all of it has finished. When `limit` passes on the sleeper (counted from
// the call), the running downloads are stopped and abandoned and no further group starts; it
// returns once every started download has returned. With `wanted` none (the catalog could not be
// read) it keeps every cached file and downloads nothing. True when any file was missing (and so
// asked for).
bool fill_file_cache(net::NetState& net, Sleeper& sleeper, std::chrono::nanoseconds limit,
                     const std::optional<std::filesystem::path>& dir, const std::optional<std::set<std::string>>& wanted);

}  // namespace velto::sync
