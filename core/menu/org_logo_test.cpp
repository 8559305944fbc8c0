/*
 * Checks how image URLs become cache file names, and then walks the logo lookup through each state
 * in turn: no entry, an empty one, a URL without a file, and a URL with its file. The steps of the
 * second test share one store, so their order matters.
 */
#include "core/menu/org_logo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/core_test_fixture.h"
#include "core/menu/image_cache.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::menu {
namespace {

using testing::ManualClock;
using testing::ManualSleeper;
using testing::TempDir;

// Names checked against Python's hashlib.
TEST(ImageCacheTest, NameIsTheDigestPrefixAndAKnownExtension) {
  struct Case {
    const char* url;
    const char* name;
  };
  // The first URL shows that the query is ignored and the extension lower-cased. The others fall
  // back to ".img": no extension, one that isn't kept, and a last segment that is nothing but
  // ".png".
  const Case cases[] = {
      {"https://cdn.example.test/org/logo.PNG?v=3", "2fec4b2daa4997773e2803a6.png"},
      {"https://cdn.example.test/a/b", "6f53ff5f49a1ef6debcb263b.img"},
      {"https://cdn.example.test/x.svg#f", "f50cc08391a31c8706046773.img"},
      {"https://cdn.example.test/.png", "081a53bb1e13cdedb093bab8.img"},
  };
  for (const auto& c : cases) EXPECT_EQ(image_cache_name(c.url), c.name) << c.url;
}

TEST(OrgLogoTest, TheCachedFileOfTheLogoUrlOnceDownloaded) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  TempDir dir;
  auto core = velto::test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db")})
                  .value();
  // The first URL of the test above, so its file name is already known.
  const std::string url = "https://cdn.example.test/org/logo.PNG?v=3";

  EXPECT_EQ(org_logo_local_path(core->store(), core->images_dir()), std::nullopt);  // no entry
  ASSERT_TRUE(core->store().kv_set("org_logo_url", ""));
  EXPECT_EQ(org_logo_local_path(core->store(), core->images_dir()), std::nullopt);  // empty entry
  ASSERT_TRUE(core->store().kv_set("org_logo_url", url));
  EXPECT_EQ(org_logo_local_path(core->store(), core->images_dir()), std::nullopt);  // not downloaded yet

  std::filesystem::create_directories(*core->images_dir());
  const std::string file = (*core->images_dir() / "2fec4b2daa4997773e2803a6.png").string();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lookup.
  std::ofstream(file) << "png";
  EXPECT_EQ(org_logo_local_path(core->store(), core->images_dir()), file);

  // A core without an image cache (a store in memory) has no logo file.
  auto memory = velto::test::make_test_core(clock, sleeper)
                    .value();
  // With the URL set, only the absent images folder can explain the empty result.
  ASSERT_TRUE(memory->store().kv_set("org_logo_url", url));
  EXPECT_EQ(org_logo_local_path(memory->store(), memory->images_dir()), std::nullopt);
}

}  // namespace
}  // namespace velto::menu
