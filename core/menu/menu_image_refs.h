// menu_image_refs: which synced menu items have their picture in the asset bundle. For each
// synced "menu_item" row of the branch, the row's id maps to the content hash of its picture
// (the data's "image_hash", when the data is a JSON object and that member a non-empty text).
// Empty without a branch, when the read fails or no row qualifies; never fails. One select,
// beside the store's lock (Store::read_apart): for callers off the UI's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/store/store.h"

namespace velto::menu {

std::unordered_map<std::string, std::string> menu_image_refs(store::Store& store,
                                                             const std::optional<std::string>& branch_id);

}  // namespace velto::menu
