/*
 * Walks the parsed JSON of a branch's synced rows to gather the asset hashes they name, then takes
 * away the hashes listed in asset_files. The functions that read the database each take the store
 * lock themselves, so missing_assets holds none when it calls them, and its two reads are separate
 * moments of the database.
 */
#include "core/assets/asset_refs.h"

#include <vector>

#include "base/json/reader.h"
#include "base/sqlite/connection.h"

namespace velto::assets {

bool is_asset_hash(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void collect_asset_refs(const json::Value& value, AssetRefs& refs) {
  if (const auto* array = value.as_array()) {
    for (const auto& element : *array) collect_asset_refs(element, refs);
    return;
  }
  const auto* object = value.as_object();
  if (object == nullptr) return;
  for (const auto& [key, member] : *object) {
    // A string that is a hash ends here: recorded under one of the three keys, dropped under
    // another, so "photo_hash" adds nothing.
    if (const auto* text = member.as_string(); text != nullptr && is_asset_hash(*text)) {
      if (key == "image_hash" || key == "logo_hash") {
        refs[*text] = "webp";
      } else if (key == "animation_hash") {
        refs[*text] = "lottie.zst";
      }
      continue;
    }
    collect_asset_refs(member, refs);
  }
}

AssetRefs asset_refs_of_branch(store::Store& store, std::string_view branch_id) {
  // The row texts are moved out first, so the lock is released before the parsing starts.
  std::vector<std::string> datas;
  {
    auto locked = store.store_lock();
    auto rows = locked.conn().query_all<std::string>("SELECT data FROM sync_rows WHERE branch_id=?1", branch_id);
    if (!rows) return {};
    datas.reserve(rows->size());
    for (auto& data : *rows) datas.push_back(std::move(data));
  }
  AssetRefs refs;
  for (const auto& data : datas) {
    if (auto parsed = json::parse(data)) collect_asset_refs(*parsed, refs);
  }
  return refs;
}

AssetRefs stored_assets(store::Store& store) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string, std::string>("SELECT hash, ext FROM asset_files");
  AssetRefs out;
  if (!rows) return out;
  for (auto& [hash, ext] : *rows) out.emplace(std::move(hash), std::move(ext));
  return out;
}

AssetRefs missing_assets(store::Store& store, std::string_view branch_id) {
  AssetRefs refs = asset_refs_of_branch(store, branch_id);
  const AssetRefs stored = stored_assets(store);
  // Only the hash is compared: a stored file counts as held even when its ext differs from the
  // reference's.
  std::erase_if(refs, [&](const auto& ref) { return stored.contains(ref.first); });
  return refs;
}

}  // namespace velto::assets
