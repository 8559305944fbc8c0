// The image cache's names and look-up: where a downloaded picture of a URL lives.
//
// A URL's file is named by the first 12 bytes of the SHA-256 of the URL text (24 lower-case hex
// digits), ".", and the extension of the URL's path (before the first "?" or "#"), lower-cased,
// when it is png, jpg, jpeg, gif, webp or json; "img" otherwise. Minimal version: the name and
// the look-up; storing, pruning and prefetching arrive with the catalog refresh.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velto::menu {

std::string image_cache_name(std::string_view url);
// The path of the cached file of `url` when the cache has a directory and the file exists.
std::optional<std::string> image_cache_lookup(const std::optional<std::filesystem::path>& dir, std::string_view url);

}  // namespace velto::menu
