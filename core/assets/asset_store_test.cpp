/*
 * Tests that unpack small archives into a temporary folder and check the returned lists, the files
 * on disk and the asset_files rows against one another. The archive tests compare what was stored,
 * rejected and missing, then delete assets and look for orphans. The local path tests write their
 * own files and rows, so that broken animations can be stored under well-formed hashes. The last
 * two tests need no store: they check which extensions are accepted and where the asset folder is
 * placed.
 */
#include "core/assets/asset_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <fstream>

#include "core/assets/asset_refs.h"
#include "core/ledger/ledger_test_fixture.h"
#include "testing/test_data.h"

namespace velto::assets {
namespace {

namespace fs = std::filesystem;

// The archives of core/assets/testdata/make_bundles.py.
const std::string kPicture = "01d8afb0bfcb9388dd18c5ba8fb8bf6e605d1ec5cd41991cd6bbb05efb0ff1aa";
const std::string kAnimation = "89271518032a73ec46bd4a7e84a3473c9b7f717f558df92dfa01143daa277596";
// The bundle has an entry under this name that must end in the rejected list and never on disk.
const std::string kWrongDigest = "f41f3fa625ff120ddca7ef456bf66371ecea23c129f4e4c32367101edb516cf8";

fs::path bundle_path(std::string_view name) {
  return testing::test_data_path("core/assets/testdata/" + std::string(name));
}

class AssetBundleTest : public ledger::test::LedgerFixture {
 protected:
  // Only the path is built here; the directory does not exist until an unpack or a test creates
  // it.
  fs::path folder = fs::path(dir.file("assets"));
  std::int64_t rows() { return count("SELECT count(*) FROM asset_files"); }
};

TEST_F(AssetBundleTest, AnArchiveFillsTheThreeListsAndStoresOnlyFilesNamedByTheirDigest) {
  auto out = unpack_asset_bundle(*store, folder, bundle_path("bundle.tar"));
  ASSERT_TRUE(out) << out.error().display();
  // Vectors compare in order, so the order of each list is part of what is checked, not only its
  // members.
  EXPECT_EQ(out->stored, (std::vector<std::string>{kPicture, kAnimation}));
  EXPECT_EQ(out->rejected, (std::vector<std::string>{kWrongDigest, "abc"}));
  EXPECT_EQ(out->missing, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(stored_assets(*store), (AssetRefs{{kPicture, "webp"}, {kAnimation, "lottie.zst"}}));
  // Hashing the file as it lies on disk shows that the bytes written are the ones the name
  // promises.
  EXPECT_EQ(asset_sha256_hex(testing::read_test_file(folder / (kPicture + ".webp"))), kPicture);
  EXPECT_FALSE(fs::exists(folder / (kWrongDigest + ".webp")));
  EXPECT_FALSE(fs::exists(folder / ("." + kPicture + ".tmp")));

  // The same bytes from memory give the same lists.
  auto again = unpack_asset_bundle_bytes(*store, folder, testing::read_test_file(bundle_path("bundle.tar")));
  ASSERT_TRUE(again);
  // Both files are already stored by now, and a repeated unpack still lists them as stored.
  EXPECT_EQ(again->stored.size(), 2u);
}

TEST_F(AssetBundleTest, AnEntryThatCouldReachOutsideTheFolderFailsTheWholeArchiveBeforeAnyWrite) {
  // The four archives share one store and folder, so a write by an earlier one would also show in
  // the checks of the later ones.
  for (const char* name : {"parent_entry.tar", "absolute_entry.tar", "symlink_entry.tar", "hardlink_entry.tar"}) {
    SCOPED_TRACE(name);
    auto out = unpack_asset_bundle(*store, folder, bundle_path(name));
    ASSERT_FALSE(out);
    // The prefix shows that reading the archive failed, not the store or the file system.
    EXPECT_TRUE(out.error().detail.starts_with("tar: ")) << out.error().detail;
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(fs::exists(folder / (kPicture + ".webp")));
  }
  auto cut = unpack_asset_bundle(*store, folder, bundle_path("truncated.tar"));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().detail, "tar: truncated");
}

TEST_F(AssetBundleTest, DeletingRemovesFileCacheAndRowAndOrphansAreWhatTheBranchNoLongerNames) {
  ASSERT_TRUE(unpack_asset_bundle(*store, folder, bundle_path("bundle.tar")));
  // Unpacking the bundle is not relied on to make a cache, so the test plants a cache file for the
  // deletion to remove.
  fs::create_directories(folder / "cache");
  std::ofstream(folder / "cache" / (kAnimation + ".json")) << "{}";
  // The picture is named by a synced row of the branch; the animation by nothing.
  exec(("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('menu_item', 'm1', 'b1', 1, "
        "'{\"image_hash\":\"" + kPicture + "\"}')").c_str());
  // Branch b1 names the picture through image_hash, which leaves the animation as its only orphan.
  EXPECT_EQ(orphan_assets(*store, "b1"), (std::vector<std::string>{kAnimation}));
  EXPECT_EQ(orphan_assets(*store, "b2"), (std::vector<std::string>{kPicture, kAnimation}));  // rows of b1 only count for b1

  // The result counts assets really removed: two hashes are passed, one is stored, so it is 1, and
  // the unknown one is no error.
  EXPECT_EQ(delete_assets(*store, folder, {kAnimation, "not-stored"}).value(), 1u);
  EXPECT_FALSE(fs::exists(folder / (kAnimation + ".lottie.zst")));
  EXPECT_FALSE(fs::exists(folder / "cache" / (kAnimation + ".json")));
  // Two rows less the deleted one: the picture's row stays.
  EXPECT_EQ(rows(), 1);
}

// Packs the bytes into one zstd frame. The buffer starts at ZSTD_compressBound, the worst case for
// that input, so the call has room enough, and is then cut to the length ZSTD_compress returns.
// Without the cut, zero bytes would trail the frame.
std::string zstd_frame(std::string_view bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 1));
  return out;
}

class AssetLocalPathTest : public AssetBundleTest {
 protected:
  // A stored asset whose file holds `bytes` (the name's digest is not checked here).
  void store_file(const std::string& hash, const std::string& ext, std::string_view bytes) {
    // An ofstream creates no directories, so the folder has to exist before the file is opened.
    fs::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its row is recorded.
    std::ofstream(folder / (hash + "." + ext), std::ios::binary) << bytes;
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(record_asset_file(*store, hash, ext, bytes.size()));
  }
  fs::path cached(const std::string& hash) { return folder / "cache" / (hash + ".json"); }
};

TEST_F(AssetLocalPathTest, APictureIsItsFileAndAnAnimationIsUnpackedOnceIntoTheCache) {
  // Sixty-four hex letters have the form of a SHA-256 digest, which is all these tests need of a
  // hash.
  const std::string picture(64, 'a'), animation(64, 'b');
  store_file(picture, "webp", "pixels");
  const std::string json = R"({"v":"5.7","layers":[]})";
  store_file(animation, "lottie.zst", zstd_frame(json));

  EXPECT_EQ(asset_local_path(*store, folder, picture), (folder / (picture + ".webp")).string());
  EXPECT_EQ(asset_local_path(*store, folder, animation), cached(animation).string());
  EXPECT_EQ(testing::read_test_file(cached(animation)), json);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "cache"), fs::directory_iterator()), 1);  // no temporary left

  // The cache file is given from then on without unpacking again, while its animation is stored.
  std::ofstream(cached(animation), std::ios::trunc) << "kept";
  // Unpacking again would put the JSON back, so the text "kept" proves that the cache file was
  // left alone.
  EXPECT_EQ(asset_local_path(*store, folder, animation), cached(animation).string());
  EXPECT_EQ(testing::read_test_file(cached(animation)), "kept");
  // The cache file is still there, but without the packed file beside it the asset has no path.
  fs::remove(folder / (animation + ".lottie.zst"));
  EXPECT_FALSE(asset_local_path(*store, folder, animation));
}

TEST_F(AssetLocalPathTest, NothingForAnUnknownHashOrAnAnimationThatDoesNotUnpack) {
  const std::string frame = zstd_frame("{}");
  // One byte over the limit once unpacked. A run of spaces packs into a tiny frame, so only a
  // check on the unpacked size can catch it.
  const std::string over_cap = zstd_frame(std::string(kMaxAnimationBytes + 1, ' '));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a frame", "plain json"},
      {"a frame cut short", frame.substr(0, frame.size() - 2)},
      {"bytes after the frame", frame + "x"},
      {"over 64 MiB unpacked", over_cap},
  };
  // The four cases take the hashes c, d, e and f, each repeated 64 times. A fifth would get 'g',
  // which is no hex digit, and could then fail for its name instead of its bytes.
  char n = 'c';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hash(64, n++);
    store_file(hash, "lottie.zst", c.bytes);
    EXPECT_FALSE(asset_local_path(*store, folder, hash));
    EXPECT_FALSE(fs::exists(cached(hash)));
  }
  EXPECT_FALSE(asset_local_path(*store, folder, std::string(64, '9')));  // not stored
  // Three characters and 61 more make 64, so the length alone does not give this one away.
  EXPECT_FALSE(asset_local_path(*store, folder, "../" + std::string(61, 'a')));  // no hash
  // Only the temporaries of the failed writes could be left; none is.
  if (fs::exists(folder / "cache")) {
    // is_empty throws for a path that does not exist, hence the check before it.
    EXPECT_TRUE(fs::is_empty(folder / "cache"));
  }
}

TEST(AssetNames, OnlyShortPlainExtensionsAreAccepted) {
  for (const char* ok : {"webp", "lottie.zst", "a.b.c", "PNG"}) EXPECT_TRUE(is_asset_ext(ok)) << ok;
  // Three parts pass above and four fail here; "waytoolongext" has 13 characters, where the
  // accepted "lottie.zst" has 10.
  for (const char* bad : {"", ".", "webp/x", "..", "a..b", "x.", "a.b.c.d", "webp\\x", "waytoolongext"}) {
    EXPECT_FALSE(is_asset_ext(bad)) << bad;
  }
}

TEST(AssetFolder, BesideTheDatabaseOrAPrivateTemporaryFolder) {
  EXPECT_EQ(assets_dir("/data/velto/velto.db", "dev").value(), fs::path("/data/velto/assets"));
  // The process id keeps test runs at the same time from sharing one folder.
  const std::string device = "assets-test-" + std::to_string(::getpid());
  auto made = assets_dir("", device);
  ASSERT_TRUE(made) << made.error().display();
  struct stat st{};
  // lstat looks at the name itself, so a link there would not pass for the directory it points to.
  ASSERT_EQ(::lstat(made->c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: full access for the owner, none
  // for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove(*made);
  // A link planted under that name is refused, not followed.
  fs::create_directory_symlink(fs::temp_directory_path(), *made);
  EXPECT_FALSE(assets_dir("", device));
  // This removes the link itself; the system's temporary folder it points to stays.
  fs::remove(*made);
}

}  // namespace
}  // namespace velto::assets
