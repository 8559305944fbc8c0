/*
 * Checks the JSON walk on literal documents, and the store queries on a few rows written straight
 * into the fixture's database.
 */
#include "core/assets/asset_refs.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "core/ledger/ledger_test_fixture.h"

namespace velto::assets {
namespace {

const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');
// 63 letters and one digit, 64 in all, so a hash mixing both kinds is used too.
const std::string kHashC = std::string(63, 'c') + "1";

TEST(AssetRefs, OnlyTheThreeKeysWithALowerCaseHexHashNameAnAssetAtAnyDepth) {
  struct Case {
    const char* name;
    std::string json;
    AssetRefs want;
  };
  // The length is right, so only the capital in the last place can make the check refuse it.
  const std::string upper = std::string(63, 'a') + "A";
  const Case cases[] = {
      {"nested in an array", R"({"items":[{"x":1},{"image_hash":")" + kHashA + R"("}]})", {{kHashA, "webp"}}},
      {"logo and animation", R"({"logo_hash":")" + kHashA + R"(","animation_hash":")" + kHashB + R"("})",
       {{kHashA, "webp"}, {kHashB, "lottie.zst"}}},
      {"another key", R"({"photo_hash":")" + kHashA + R"("})", {}},
      {"upper-case digit", R"({"image_hash":")" + upper + R"("})", {}},
      {"63 digits", R"({"image_hash":")" + kHashA.substr(1) + R"("})", {}},
      {"the later mention's ext", R"([{"image_hash":")" + kHashA + R"("},{"animation_hash":")" + kHashA + R"("}])",
       {{kHashA, "lottie.zst"}}},
  };
  for (const Case& c : cases) {
    AssetRefs refs;
    collect_asset_refs(json::parse(c.json).value(), refs);
    EXPECT_EQ(refs, c.want) << c.name;
  }
}

class AssetStoreTest : public ledger::test::LedgerFixture {};

// Branch b1 names kHashA and kHashB, and its row m3 does not parse, which leaves two references.
// Only kHashA has a file row, so kHashB is missing. kHashC belongs to b2 and must not show up.
TEST_F(AssetStoreTest, MissingAssetsAreTheBranchsReferencesWithoutAStoredFile) {
  exec(("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES"
        "('menu_item', 'm1', 'b1', 1, '{\"image_hash\":\"" + kHashA + "\"}'),"
        "('menu_item', 'm2', 'b1', 2, '{\"image_hash\":\"" + kHashB + "\"}'),"
        "('menu_item', 'm3', 'b1', 3, 'not json'),"
        "('menu_item', 'm4', 'b2', 4, '{\"image_hash\":\"" + kHashC + "\"}')")
           .c_str());
  exec(("INSERT INTO asset_files(hash, ext, bytes, verified_at) VALUES('" + kHashA +
        "', 'webp', 10, '2026-12-18T10:00:00Z')")
           .c_str());
  EXPECT_EQ(asset_refs_of_branch(*store, "b1").size(), 2u);
  EXPECT_EQ(missing_assets(*store, "b1"), (AssetRefs{{kHashB, "webp"}}));
  EXPECT_EQ(stored_assets(*store), (AssetRefs{{kHashA, "webp"}}));
  // No inserted row has an empty branch id, so there is no reference that could be missing.
  EXPECT_TRUE(missing_assets(*store, "").empty());
}

}  // namespace
}  // namespace velto::assets
