/*
 * Reads the logo's URL from the store and maps it to a cached file, without downloading anything.
 */
#include "core/menu/org_logo.h"

#include <utility>

#include "core/menu/image_cache.h"
#include "core/store/store.h"

namespace velto::menu {

std::optional<std::string> org_logo_url(store::Store& store) {
  auto url = store.kv_get("org_logo_url");
  // Tested from the outside in: the read, the entry, then its text.
  if (!url || !*url || (*url)->empty()) return std::nullopt;
  return std::move(**url);
}

std::optional<std::string> org_logo_local_path(store::Store& store,
                                               const std::optional<std::filesystem::path>& images_dir) {
  auto url = org_logo_url(store);
  if (!url) return std::nullopt;
  return image_cache_lookup(images_dir, *url);
}

}  // namespace velto::menu
