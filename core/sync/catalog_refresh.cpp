#include "core/sync/catalog_refresh.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "api/catalog_api.h"
#include "api/discounts_api.h"
#include "api/menu_api.h"
#include "api/payment_methods_api.h"
#include "base/json/json.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/image_cache.h"
#include "core/menu/item_alone.h"
#include "core/menu/unified_catalog.h"
#include "core/net/bounded_call.h"
#include "core/net/json_calls.h"
#include "core/store/names.h"
#include "core/sync/catalog_stream_status.h"
#include "core/sync/catalog_urls.h"
#include "core/sync/stream_coverage.h"

namespace velto::sync {

namespace {

constexpr std::string_view kBundlesKey = "catalog:bundles";

template <class T>
Result<T> to_core(api::ApiResult<T> r) {
  if (!r) return fail(net::api_error_to_core(r.error()));
  return std::move(*r);
}

// The catalog lists kept as the server sent them must at least be JSON arrays. Only checked: the
// readers parse them when they build the menu, so a tree built here would be thrown away.
Result<std::string> checked_list(Result<std::string> body) {
  if (!body) return body;
  if (auto checked = json::check_json_value_list(*body); !checked)
    return fail(VeltoError::internal("decode: " + checked.error().display()));
  return body;
}

template <class T>
std::string compact_list(const std::vector<T>& records) {
  return json::to_json(records);
}

}  // namespace

bool catalog_sync_unchanged(std::string_view reply) {
  // Only "changed" is wanted; the rest of a full document is checked, not built.
  static constexpr std::string_view kChanged[] = {"changed"};
  auto value = json::parse_members(reply, kChanged);
  if (!value || !value->is_object()) return false;
  const json::Value* changed = value->find("changed");
  return changed != nullptr && changed->is_bool() && !*changed->as_bool();
}

namespace {

// One missing file downloaded into the cache; a failed or empty download stores nothing.
void fetch_into_cache(net::NetState& net, const std::optional<std::filesystem::path>& dir, const std::string& url,
                      std::stop_token stop) {
  auto bytes = net::get_bytes(net, url, kPictureBodyCap, std::move(stop));
  if (bytes && !bytes->empty()) (void)menu::image_cache_store(dir, url, *bytes);
}

}  // namespace

bool fill_file_cache(net::NetState& net, Sleeper& sleeper, std::chrono::nanoseconds limit,
                     const std::optional<std::filesystem::path>& dir, const std::optional<std::set<std::string>>& wanted) {
  if (!wanted) return false;  // the catalog could not be read: keep every cached file
  menu::image_cache_prune(dir, *wanted);
  if (!dir) return false;
  std::vector<std::string> missing;
  for (const std::string& url : *wanted) {
    if (!url.empty() && !menu::image_cache_contains(dir, url)) missing.push_back(url);
  }
  if (missing.empty()) return false;
  std::stop_source expired;
  std::jthread watch([&sleeper, limit, expired](std::stop_token finished) mutable {
    if (sleeper.sleep_for(limit, finished)) expired.request_stop();
  });
  for (std::size_t start = 0; start < missing.size() && !expired.stop_requested(); start += kPictureGroup) {
    std::vector<std::jthread> group;
    for (std::size_t i = start; i < missing.size() && i < start + kPictureGroup; ++i) {
      group.emplace_back([&net, &dir, &url = missing[i], stop = expired.get_token()] {
        fetch_into_cache(net, dir, url, stop);
      });
    }
  }  // each group's threads join at the end of its iteration
  watch.request_stop();
  return true;
}

Result<void> refresh_catalog_caches(const CatalogRefreshContext& ctx, bool force) {
  auto who = session::session_org_branch(ctx.session);
  if (!who) return fail(std::move(who.error()));
  const auto& [org_id, branch_id] = *who;
  const api::ApiConfiguration config = ctx.net.api_configuration();

  auto menu_items = checked_list(to_core(api::ListMenuItemsText(config, org_id, branch_id)));
  if (!menu_items) return fail(std::move(menu_items.error()));

  const bool full_pull = branch_id && stream_has_full_pull(ctx.store, *branch_id);
  std::string addons;
  if (full_pull && stream_types_include(ctx.store, *branch_id, store::row::addon_item)) {
    auto stored = ctx.store.kv_get(menu::key::addons);
    if (!stored) return fail(std::move(stored.error()));
    addons = stored->value_or("[]");
  } else {
    auto fetched = checked_list(to_core(api::ListAddonItemsText(config, org_id, branch_id)));
    if (!fetched) return fail(std::move(fetched.error()));
    addons = std::move(*fetched);
  }

  auto categories = to_core(api::ListCategories(config, org_id));
  if (!categories) return fail(std::move(categories.error()));

  std::optional<std::string> payment_methods;
  if (!full_pull) {
    if (auto methods = api::ListPaymentMethods(config)) payment_methods = compact_list(*methods);
  }
  std::optional<std::string> discounts;
  if (auto presets = api::ListDiscounts(config, org_id)) discounts = compact_list(*presets);

  std::optional<std::string> unified;
  if (branch_id) {
    std::optional<std::int64_t> since;
    if (!force) {
      if (auto stored = menu::load_unified_catalog(ctx.store)) since = stored->catalog_revision;
    }
    auto reply = api::CatalogSyncText(config, *branch_id, since);
    if (reply && !catalog_sync_unchanged(*reply)) unified = std::move(*reply);
  }

  std::vector<store::KvPair> batch;
  batch.emplace_back(menu::key::menu_items, std::move(*menu_items));
  batch.emplace_back(menu::key::categories, compact_list(*categories));
  batch.emplace_back(menu::key::addons, std::move(addons));
  if (unified) batch.emplace_back(menu::key::unified, std::move(*unified));
  if (payment_methods) batch.emplace_back(menu::key::payment_methods, std::move(*payment_methods));
  if (discounts) batch.emplace_back(menu::key::discounts, std::move(*discounts));
  if (auto written = ctx.store.kv_set_batch(batch); !written) return fail(std::move(written.error()));
  menu::prepare_item_indexes(ctx.store, ctx.menu.item_indexes());

  (void)ctx.store.kv_delete(kBundlesKey);
  // The menu built from the old catalog goes before the change is told: a screen that reads the
  // menu on hearing it builds it from what was just stored.
  menu::invalidate_catalog_view(ctx.menu);
  const std::string_view changed[] = {store::view::catalog, store::view::payment_methods};
  ctx.store.store_publish_changes(changed);

  // Without a cache folder there is nothing to prune or fill, so its set is not computed. The
  // branch whose bundled pictures are left out is the one signed in now, after the fetches.
  bool fetched = false;
  if (ctx.images_dir) {
    const auto now_signed_in = ctx.session.snapshot();
    fetched |= fill_file_cache(ctx.net, ctx.sleeper, ctx.picture_phase_limit, ctx.images_dir,
                               catalog_image_urls(ctx.store, ctx.locale, now_signed_in ? now_signed_in->branch_id : std::nullopt));
  }
  if (ctx.animations_dir) {
    fetched |= fill_file_cache(ctx.net, ctx.sleeper, ctx.picture_phase_limit, ctx.animations_dir,
                               recipe_animation_urls(ctx.store, ctx.locale, ctx.base_url));
  }
  // Pictures fetched after the change was told: the menu (which names the cached files) is built
  // again and told once more, so the screens show them.
  if (fetched) {
    menu::invalidate_catalog_view(ctx.menu);
    ctx.store.publish_view_change(store::view::catalog);
  }
  return {};
}

Result<void> refresh_catalog_task(const CatalogRefreshContext& ctx, bool force) {
  Result<void> outcome = refresh_catalog_caches(ctx, force);
  if (auto branch = ctx.session.branch_id()) {
    record_catalog_stream_status(ctx.store, *branch, outcome ? nullptr : &outcome.error(),
                                 ctx.clock.now_unix_millis());
  }
  return outcome;
}

}  // namespace velto::sync
