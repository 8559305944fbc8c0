// The organisation's logo, for the UI: its address and its local file.
//
// kv "org_logo_url" names the logo (org_logo_url: an absent or empty entry, or a failed read, gives
// none); org_logo_local_path is the image cache's file of that URL once it has been downloaded
// (none too without an image cache folder or before the download). Never fail; cheap enough for
// the UI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

std::optional<std::string> org_logo_url(store::Store& store);

std::optional<std::string> org_logo_local_path(store::Store& store,
                                               const std::optional<std::filesystem::path>& images_dir);

}  // namespace velto::menu
