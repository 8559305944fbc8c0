/*
 * Runs the cache against temporary directories on disk and checks a stored file's name and bytes,
 * what a prune leaves, and the calls made without a directory. Expected paths come from
 * image_cache_name itself, so the tests hold whatever digest it uses. Of the name's form, only the
 * ".png" ending is checked literally.
 */
#include "core/menu/image_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"

namespace velto::menu {
namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ImageCache, StoresBytesAsReceivedUnderTheUrlsName) {
  testing::TempDir tmp;
  const std::optional<std::filesystem::path> dir = tmp.path() / "images";  // made on first store
  const std::string url = "https://cdn.test/a/Logo.PNG?v=2";
  // The explicit length keeps the zero byte; without it the string would end after four bytes.
  const std::string bytes("\x89PNG\0\x01", 6);
  ASSERT_TRUE(image_cache_store(dir, url, bytes));
  ASSERT_TRUE(image_cache_contains(dir, url));
  EXPECT_EQ(image_cache_lookup(dir, url), (*dir / image_cache_name(url)).string());
  EXPECT_TRUE(image_cache_name(url).ends_with(".png"));
  EXPECT_EQ(read_file(*dir / image_cache_name(url)), bytes);
  EXPECT_FALSE(std::filesystem::exists(*dir / (image_cache_name(url) + ".tmp")));
}

TEST(ImageCache, PruneKeepsOnlyWantedFilesAndDropsLeftoverTemporaries) {
  testing::TempDir tmp;
  const std::optional<std::filesystem::path> dir = tmp.path();
  const std::string kept = "https://cdn.test/kept.jpg";
  const std::string gone = "https://cdn.test/gone.jpg";
  ASSERT_TRUE(image_cache_store(dir, kept, "k"));
  ASSERT_TRUE(image_cache_store(dir, gone, "g"));
  // The unnamed stream closes at the end of the statement, so its text is written out before the
  // prune.
  std::ofstream(*dir / (image_cache_name(kept) + ".tmp")) << "half";
  image_cache_prune(dir, {kept});
  EXPECT_TRUE(image_cache_contains(dir, kept));
  EXPECT_FALSE(image_cache_contains(dir, gone));
  // One entry left means the ".tmp" file went too, which the two checks above cannot show.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*dir), std::filesystem::directory_iterator()), 1);
}

TEST(ImageCache, WithoutDirectoryEveryOperationIsIgnored) {
  const std::optional<std::filesystem::path> none;
  EXPECT_TRUE(image_cache_store(none, "https://x/a.png", "a"));
  EXPECT_FALSE(image_cache_contains(none, "https://x/a.png"));
  image_cache_prune(none, {});
}

}  // namespace
}  // namespace velto::menu
