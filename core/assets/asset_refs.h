// The assets the branch's synced rows name, and which of them this terminal holds.
//
// A synced row names a picture or an animation only by the SHA-256 of its bytes: a member
// "image_hash" or "logo_hash" (ext "webp") or "animation_hash" (ext "lottie.zst") whose value is
// 64 lower-case hex digits, at any depth of the row's data. One ext per hash: a later mention
// replaces an earlier one. `asset_files` lists the stored files.
//
// Reads never fail: a failed read or a row whose data is not JSON gives nothing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::assets {

// hash -> ext, ordered by hash.
using AssetRefs = std::map<std::string, std::string>;

// 64 lower-case hex digits.
bool is_asset_hash(std::string_view text);

void collect_asset_refs(const json::Value& value, AssetRefs& refs);
AssetRefs asset_refs_of_branch(store::Store& store, std::string_view branch_id);
// Every asset_files row: hash -> ext.
AssetRefs stored_assets(store::Store& store);
// The branch's references without an asset_files row, ordered by hash.
AssetRefs missing_assets(store::Store& store, std::string_view branch_id);

}  // namespace velto::assets
