// org_logo_local_path: the local file of the organisation's logo, for the UI.
//
// kv "org_logo_url" names the logo; the result is the image cache's file of that URL once it has
// been downloaded. An absent or empty entry, a failed read, no image cache folder and a logo not
// downloaded yet all give none. Never fails; cheap enough for the UI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

std::optional<std::string> org_logo_local_path(store::Store& store,
                                               const std::optional<std::filesystem::path>& images_dir);

}  // namespace velto::menu
