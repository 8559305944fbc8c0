/*
 * Maps a picture URL to a file name and keeps the downloaded bytes under it in a directory the
 * caller passes in. Store, look-up and prune each derive the name through image_cache_name, so
 * they agree on a file without any index or shared state in memory. Changing that function's
 * result orphans the files already on disk: look-ups miss them and the next prune deletes them.
 */
#include "core/menu/image_cache.h"

#include <array>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

#include "base/crypto.h"

namespace velto::menu {

namespace {

constexpr std::array<std::string_view, 6> kKeptExtensions = {"png", "jpg", "jpeg", "gif", "webp", "json"};

// The extension of the last path segment ("logo.PNG" gives "png"); none for a segment without
// a dot or one that only starts with one.
std::string extension_of(std::string_view url) {
  // Cut before the search for a slash, so that one inside a query is not taken for the path's:
  // "/a/Logo.PNG?v=x/y.gif" gives "png".
  url = url.substr(0, url.find_first_of("?#"));
  const std::string_view name = url.substr(url.rfind('/') == std::string_view::npos ? 0 : url.rfind('/') + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

std::string image_cache_name(std::string_view url) {
  // The whole URL is hashed, query included, so "a.png?v=1" and "a.png?v=2" get separate files.
  const auto digest = crypto::sha256(url);
  std::string name = crypto::to_hex(std::span<const std::uint8_t>(digest.data(), 12));
  std::string ext = extension_of(url);
  bool kept = false;
  for (auto k : kKeptExtensions) kept = kept || ext == k;
  name += ".";
  name += kept ? ext : "img";
  return name;
}

std::optional<std::string> image_cache_lookup(const std::optional<std::filesystem::path>& dir, std::string_view url) {
  if (!dir) return std::nullopt;
  const std::filesystem::path file = *dir / image_cache_name(url);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file.string();
}

bool image_cache_contains(const std::optional<std::filesystem::path>& dir, std::string_view url) {
  return image_cache_lookup(dir, url).has_value();
}

Result<void> image_cache_store(const std::optional<std::filesystem::path>& dir, std::string_view url,
                               std::string_view bytes) {
  if (!dir) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return fail(VeltoError::internal("io: " + ec.message()));
  const std::string name = image_cache_name(url);
  const fs::path tmp = *dir / (name + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees a write that fails only then, as
    // well as a failed open.
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return fail(VeltoError::internal("io: cannot write " + tmp.filename().string()));
    }
  }
  fs::rename(tmp, *dir / name, ec);
  if (ec) {
    // A separate code, since ec still holds the rename's failure for the message.
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return fail(VeltoError::internal("io: " + ec.message()));
  }
  return {};
}

void image_cache_prune(const std::optional<std::filesystem::path>& dir, const std::set<std::string>& wanted) {
  if (!dir) return;
  namespace fs = std::filesystem;
  std::set<std::string> keep;
  for (const std::string& url : wanted) keep.insert(image_cache_name(url));
  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return;
  // Paths are collected first because whether a running iterator notices deletions is unspecified.
  std::vector<fs::path> doomed;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp") || !keep.contains(name)) doomed.push_back(entry.path());
  }
  for (const auto& path : doomed) fs::remove(path, ec);
}

}  // namespace velto::menu
