/*
 * Checks asset runs against a fake server: what they ask for, what they store and what they leave
 * behind. The fixture's one menu row names a picture the test archive contains, so a run starts
 * with something missing. A test scripts how the server answers a path, plants a partial file and
 * its key where it wants a resume, runs, and then looks at the ranges, the stored assets and the
 * kv keys. Archives are padded with zeros to sizes that keep the range arithmetic simple, and the
 * announced digest covers the padding.
 */
#include "core/sync/asset_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/assets/asset_refs.h"
#include "core/assets/asset_store.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/store/change_broadcast.h"
#include "testing/fake_cloud.h"
#include "testing/test_data.h"

namespace velto::sync {
namespace {

namespace fs = std::filesystem;

const std::string kBundlePicture = "01d8afb0bfcb9388dd18c5ba8fb8bf6e605d1ec5cd41991cd6bbb05efb0ff1aa";
constexpr std::string_view kAssetBranch = "b1";

// The test archive followed by zero blocks up to `size` bytes (a tar ends at its zero block).
std::string padded_bundle(std::size_t size) {
  std::string bytes = testing::read_test_file(testing::test_data_path("core/assets/testdata/bundle.tar"));
  bytes.resize(size, '\0');
  return bytes;
}

// Serves `bytes` by Range as a file server does: the asked slice (206, cut at the end of the file),
// or 416 past its end. `whole` answers 200 with the whole file, as a server that ignores Range does
// (past the end: nothing more).
testing::ReplyHandler range_server(std::string bytes, bool whole = false) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  return [shared, whole](const testing::Request& r) {
    const std::string range = r.header("range").value_or("");
    // Without a Range header sscanf matches nothing and these stay: the length is then UINT64_MAX
    // - 1 - 0 + 1 = UINT64_MAX, the whole file. With UINT64_MAX as the last byte the sum would
    // wrap to 0 and send nothing.
    std::uint64_t first = 0, last = UINT64_MAX - 1;
    std::sscanf(range.c_str(), "bytes=%lu-%lu", &first, &last);
    if (first >= shared->size()) return whole ? testing::Reply{200, {}, ""} : testing::Reply{416, {}, ""};
    const testing::HeaderList binary{{"Content-Type", "application/octet-stream"}};
    if (whole) return testing::Reply{200, binary, *shared};
    return testing::Reply{206, binary, shared->substr(first, last - first + 1)};
  };
}

class AssetDownloadTest : public ledger::test::LedgerFixture {
 protected:
  testing::FakeCloud cloud;
  std::shared_ptr<std::atomic<std::int64_t>> skew = std::make_shared<std::atomic<std::int64_t>>(0);
  // Built from `cloud` and `skew`, so it must stand below them: members are initialised in the
  // order they are declared.
  std::unique_ptr<net::NetState> net =
      std::make_unique<net::NetState>(cloud.base_url(), skew, std::string("dev-1"), std::nullopt, clock);
  SyncStatusBoard board;
  fs::path folder = fs::path(dir.file("assets"));
  std::uint64_t chunk = 4096;  // small ranges keep the replies small

  void SetUp() override {
    net->set_token("secret-token");
    // Without a row that names a picture not yet stored, fetch_bundle would return before its
    // first request.
    exec(("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('menu_item', 'm1', 'b1', 1, "
          "'{\"image_hash\":\"" + kBundlePicture + "\"}')").c_str());
  }
  Result<void> run(std::optional<api::AssetBundleRef> bundle) {
    AssetSyncContext cx{.store = *store, .net = *net, .board = board, .branch_id = std::string(kAssetBranch),
                        .assets_dir = folder, .chunk_bytes = chunk};
    return run_asset_sync(cx, bundle);
  }
  api::AssetBundleRef ref(const std::string& bytes, std::string url = "/bundles/b1.tar") {
    return {static_cast<std::int64_t>(bytes.size()), 1, assets::asset_sha256_hex(bytes), std::move(url)};
  }
  std::vector<std::string> ranges() {
    std::vector<std::string> out;
    for (auto& r : cloud.requests()) {
      if (r.path.starts_with("/bundles/")) out.push_back(r.header("range").value_or("-"));
    }
    return out;
  }
  fs::path part() { return folder / ".b1.tar.part"; }
  std::optional<std::string> kv(std::string_view key) { return store->kv_get(key).value(); }
  bool stored_picture() { return assets::stored_assets(*store).contains(kBundlePicture); }
};

TEST_F(AssetDownloadTest, ABundleResumesAtTheLastGoodOffsetAndIsUnpackedOnceComplete) {
  // A partial file longer than its key: cut back to the key, asked on from there in 4 MiB ranges.
  chunk = kBundleChunkBytes;
  const std::string bundle = padded_bundle(6'291'456);
  fs::create_directories(folder);
  // The file is 10 MiB, the key says 6 MiB. Unless the 4 MiB of x are cut off, the digest fails.
  std::ofstream(part(), std::ios::binary) << bundle << std::string(4'194'304, 'x');
  store->kv_set("assets:bundle_partial:b1.tar", "6291456").value();
  cloud.script("GET", "/bundles/b1.tar", range_server(bundle));

  auto out = run(ref(bundle));
  ASSERT_TRUE(out) << out.error().display();
  // One request: from 6,291,456 to 6,291,456 + 4,194,304 - 1 = 10,485,759. The server has nothing
  // at that offset and answers 416, so the file as cut is already the whole bundle.
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes=6291456-10485759"}));
  EXPECT_TRUE(stored_picture());
  EXPECT_FALSE(fs::exists(part()));
  EXPECT_FALSE(kv("assets:bundle_partial:b1.tar"));
  EXPECT_FALSE(board.asset_sync().running);
}

// The menu's pictures follow the stored assets: a run that stores one drops the menu and says
// "catalog"; a run that stores and deletes nothing (the pull runs one after every pull) keeps the
// menu the screens read and says nothing.
TEST_F(AssetDownloadTest, OnlyARunThatChangesTheStoredAssetsDropsTheMenu) {
  const std::string bundle = padded_bundle(8192);
  cloud.script("GET", "/bundles/b1.tar", range_server(bundle));
  menu::MenuSlot slot;
  const auto keep_menu = [&] {
    menu::SharedMenu m;
    m.locale = "en";
    slot.store(std::make_shared<const menu::SharedMenu>(std::move(m)), slot.find("en").generation);
  };
  store::ChangeReceiver changes = store->store_subscribe_changes();
  // Reads the queue to its end even once "catalog" is found; a message left over from the first
  // run would otherwise count for the second.
  const auto said_catalog = [&] {
    bool said = false;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv()) {
      said = said || std::find(r.message.begin(), r.message.end(), "catalog") != r.message.end();
    }
    return said;
  };
  const auto run_with_menu = [&] {
    AssetSyncContext cx{.store = *store, .net = *net, .board = board, .menu = &slot,
                        .branch_id = std::string(kAssetBranch), .assets_dir = folder, .chunk_bytes = chunk};
    return run_asset_sync(cx, ref(bundle));
  };

  keep_menu();
  ASSERT_TRUE(run_with_menu());
  EXPECT_TRUE(stored_picture());
  EXPECT_EQ(slot.current(), nullptr);
  EXPECT_TRUE(said_catalog());

  // The first run dropped the menu, so a new one is put in. The picture is stored by now: this run
  // asks for nothing and finds the same assets before and after.
  keep_menu();
  ASSERT_TRUE(run_with_menu());
  EXPECT_NE(slot.current(), nullptr);
  EXPECT_FALSE(said_catalog());
}

TEST_F(AssetDownloadTest, AServerThatIgnoresRangeSendsTheWholeBundleAndOnlyTheBytesPastTheOffsetAreKept) {
  const std::string bundle = padded_bundle(3 * 4096);
  fs::create_directories(folder);
  std::ofstream(part(), std::ios::binary) << bundle.substr(0, 4096);
  store->kv_set("assets:bundle_partial:b1.tar", "4096").value();
  cloud.script("GET", "/bundles/b1.tar", range_server(bundle, /*whole=*/true));

  auto out = run(ref(bundle));
  ASSERT_TRUE(out) << out.error().display();
  // The 200 brings 12,288 bytes, of which the 8192 past the offset are kept: the offset goes from
  // 4096 to 12,288 at once, and the second request finds nothing more.
  EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes=4096-8191", "bytes=12288-16383"}));
  EXPECT_TRUE(stored_picture());
  EXPECT_FALSE(fs::exists(part()));
}

TEST_F(AssetDownloadTest, ALostConnectionKeepsTheGoodPartAndTheNextRunGoesOnFromThere) {
  const std::string bundle = padded_bundle(3 * 4096);
  auto serve = range_server(bundle);
  // The second range is lost (the client tries a kept connection once more: both go).
  auto lost = std::make_shared<std::atomic<int>>(0);
  cloud.script("GET", "/bundles/b1.tar", [serve, lost](const testing::Request& r) {
    // Request 0 delivers the first 4096 bytes, 1 and 2 are the lost range and its repeat, and from
    // 3 on, in the next run, all are served.
    const int n = lost->fetch_add(1);
    if (n == 1 || n == 2) return testing::Reply{.drop_connection = true};
    return serve(r);
  });
  ASSERT_FALSE(run(ref(bundle)));
  EXPECT_EQ(kv("assets:bundle_partial:b1.tar"), "4096");
  EXPECT_EQ(fs::file_size(part()), 4096u);
  EXPECT_TRUE(board.asset_sync().last_error);

  cloud.clear_log();
  ASSERT_TRUE(run(ref(bundle)));
  EXPECT_EQ(ranges().front(), "bytes=4096-8191");
  EXPECT_TRUE(stored_picture());
  EXPECT_FALSE(board.asset_sync().last_error);
}

TEST_F(AssetDownloadTest, ABadDigestOrAnOversizedBundleStoresNothingAndLeavesNoPartial) {
  const std::string bundle = padded_bundle(20480);
  struct Case {
    const char* name;
    api::AssetBundleRef ref;
    testing::ReplyHandler server;
    std::string_view error;
  };
  auto small = ref(bundle);
  // The digest is still right, so only the size can fail the run: two ranges of 4096 make 8192,
  // and the third would make 12,288, over the announced 10,000.
  small.bytes = 10000;
  auto bad_digest = ref(bundle);
  bad_digest.sha256 = std::string(64, 'a');
  // In the "416 at once" case the partial file stays empty, and the hash of no bytes does not
  // match the announced one.
  Case cases[] = {
      {"digest", bad_digest, range_server(bundle), "internal: bundle sha256 mismatch"},
      {"larger than announced", small, range_server(bundle), "internal: bundle larger than announced"},
      {"416 at once", ref(bundle), [](const testing::Request&) { return testing::Reply{416, {}, ""}; },
       "internal: bundle sha256 mismatch"},
  };
  int n = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case its own bundle name, so no case sees another's partial file.
    const std::string name = "c" + std::to_string(++n) + ".tar";
    c.ref.url = "/bundles/" + name;
    cloud.script("GET", c.ref.url, c.server);
    auto out = run(c.ref);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().display(), c.error);
    EXPECT_FALSE(stored_picture());
    EXPECT_FALSE(fs::exists(folder / ("." + name + ".part")));
    EXPECT_FALSE(kv("assets:bundle_partial:" + name));
  }
}

TEST_F(AssetDownloadTest, MissingHashesGoInSlicesOf500AndTheOnesTheServiceLacksWaitAnHour) {
  std::string values;
  for (int i = 0; i < 1200; ++i) {
    // Each number printed to 64 hex digits gives a distinct hash, and the 65th char holds the
    // terminating null. With the fixture's own row, 1201 hashes are missing.
    char hash[65];
    std::snprintf(hash, sizeof hash, "%064x", i + 1);
    values += std::string(values.empty() ? "" : ",") + "('menu_item','x" + std::to_string(i) + "','b1',1,'{\"image_hash\":\"" +
              hash + "\"}')";
  }
  exec(("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES" + values).c_str());
  // The same archive answers all three slices. What it lists as missing, m1 and m2, goes into the
  // retry map; hashes it simply does not contain do not.
  const std::string archive = testing::read_test_file(testing::test_data_path("core/assets/testdata/bundle.tar"));
  cloud.script("POST", "/sync/assets",
               testing::Reply{200, {{"Content-Type", "application/octet-stream"}}, archive});
  ASSERT_TRUE(run(std::nullopt));
  std::vector<std::size_t> sizes;
  for (auto& r : cloud.requests()) {
    if (r.path != "/sync/assets") continue;
    // The body has one comma between its two members and n - 1 between n hashes, so n in all: 500
    // hashes give 1 + 499.
    sizes.push_back(static_cast<std::size_t>(std::count(r.body.begin(), r.body.end(), ',')));  // one per hash
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 201}));
  // An hour from the fixture's clock, read after the run; the match needs a clock that has not
  // reached another second since.
  const std::int64_t later = clock.now_unix_millis() / 1000 + 3600;
  EXPECT_EQ(kv("assets:missing_retry_at"),
            R"({"m1":)" + std::to_string(later) + R"(,"m2":)" + std::to_string(later) + "}");
}

TEST_F(AssetDownloadTest, TheTokenGoesOnlyToTheServicesOwnOrigin) {
  // A 416 to the first request leaves an empty file whose digest does not match, so each run ends
  // after a single GET; the test looks at that request, not at the outcome.
  const auto nothing = [](const testing::Request&) { return testing::Reply{416, {}, ""}; };
  testing::FakeCloud elsewhere;
  elsewhere.script("GET", "/bundles/b1.tar", nothing);
  cloud.script("GET", "/bundles/b1.tar", nothing);
  const std::string bundle = padded_bundle(20480);
  (void)run(ref(bundle, elsewhere.base_url() + "/bundles/b1.tar"));
  (void)run(ref(bundle));
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_FALSE(elsewhere.requests().front().header("authorization"));
  ASSERT_EQ(ranges().size(), 1u);
  EXPECT_EQ(cloud.requests().front().header("authorization"), "Bearer secret-token");
}

}  // namespace
}  // namespace velto::sync
