// The image cache's names and look-up: where a downloaded picture of a URL lives.
//
// A URL's file is named by the first 12 bytes of the SHA-256 of the URL text (24 lower-case hex
// digits), ".", and the extension of the URL's path (before the first "?" or "#"), lower-cased,
// when it is png, jpg, jpeg, gif, webp or json; "img" otherwise. The core keeps two caches, the
// pictures ("images") and the recipe-step animations ("animations") beside the database; a cache
// without a directory (a store in memory) ignores every operation. Files hold the bytes as they
// were downloaded, never decoded here.
//
// Thread-safe in the sense of the file system: a file is written under "<name>.tmp" and renamed,
// so a reader sees a whole file or none.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velto::menu {

std::string image_cache_name(std::string_view url);
// The path of the cached file of `url` when the cache has a directory and the file exists.
std::optional<std::string> image_cache_lookup(const std::optional<std::filesystem::path>& dir, std::string_view url);
// Whether the cached file of `url` exists; false without a directory.
bool image_cache_contains(const std::optional<std::filesystem::path>& dir, std::string_view url);
// Writes `bytes` as the file of `url` (the directory made when missing): "<name>.tmp" first, then
// renamed over the name. A file-system failure is internal "io: ..." and leaves no ".tmp" behind.
Result<void> image_cache_store(const std::optional<std::filesystem::path>& dir, std::string_view url,
                               std::string_view bytes);
// Deletes every file of the directory that is not the file of a wanted URL, and every ".tmp"
// file. Failures to list or delete are passed over.
void image_cache_prune(const std::optional<std::filesystem::path>& dir, const std::set<std::string>& wanted);

}  // namespace velto::menu
