#include "core/menu/image_cache.h"

#include <array>
#include <span>
#include <system_error>

#include "base/crypto.h"

namespace velto::menu {

namespace {

constexpr std::array<std::string_view, 6> kKeptExtensions = {"png", "jpg", "jpeg", "gif", "webp", "json"};

// The extension of the last path segment ("logo.PNG" gives "png"); none for a segment without
// a dot or one that only starts with one.
std::string extension_of(std::string_view url) {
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

}  // namespace velto::menu
