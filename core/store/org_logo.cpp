/*
 * Looks the stored logo URL up in the image cache, which is not asked when the URL is missing or
 * empty.
 */
#include "core/store/org_logo.h"

#include "core/core.h"
#include "core/sync/image_cache.h"

namespace velto {

std::optional<std::string> org_logo_local_path(Core& core) {
  auto url = core.store->kv_get("org_logo_url");
  if (!url || !*url || (*url)->empty()) return std::nullopt;
  return image_cache_lookup(core.images_dir, **url);
}

}  // namespace velto
