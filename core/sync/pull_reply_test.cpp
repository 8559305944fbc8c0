/*
 * Checks decode_pull_response from both sides: bodies that read as a page, by their values and raw
 * rows, and bodies that are refused, by the text of their error. Accepted bodies go through
 * decoded, which stores each one first, because the rows it returns are views into that text.
 * Refused ones are decoded directly, since only the error is looked at.
 */
#include "core/sync/pull_reply.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace velto::sync {
namespace {

// Written without braces so that a case can put members before or after it. Its first 13
// characters are "full":false and the comma, which the duplicate-key case cuts off with
// substr(13).
constexpr std::string_view kBare = R"("full":false,"has_more":false,"server_time":"t")";

// The page's raw rows point into its body, so the bodies are kept for the whole test.
PullPage decoded(const std::string& text) {
  // A deque does not move its elements when it grows at the end, so views into earlier bodies stay
  // valid. In a vector, growth would move the strings, and the characters of a short one can live
  // inside the string object itself.
  static std::deque<std::string> bodies;
  const std::string& body = bodies.emplace_back(text);
  auto page = decode_pull_response(body);
  // The streamed message is evaluated only when the expectation fails, so error() is not asked of
  // a good page.
  EXPECT_TRUE(page) << body << ": " << page.error().detail;
  return page ? std::move(*page) : PullPage{};
}

TEST(PullReplyTest, ReadsABarePageAndTellsAbsentNullAndGivenApart) {
  auto bare = decoded("{" + std::string(kBare) + "}");
  EXPECT_FALSE(bare.page.full);
  EXPECT_FALSE(bare.page.changes);
  EXPECT_FALSE(bare.page.checksums);
  EXPECT_TRUE(bare.page.snapshot_cursor.is_absent());
  EXPECT_TRUE(bare.page.asset_bundle.is_absent());
  EXPECT_FALSE(bare.rows);

  // The spaces outside the braces are accepted. A null "changes" is no array, so the one-pass read
  // gives up and the two-pass read decides. A null "data" gives no rows, just as an absent one
  // does, while the cursor members tell null from absent.
  auto nulls = decoded(R"( { "changes":null,"resync_required":null,"snapshot_cursor":null,"ledger_window":null,)"
                       R"("data":null,)" +
                       std::string(kBare) + "} ");
  EXPECT_FALSE(nulls.page.changes);
  EXPECT_FALSE(nulls.page.resync_required.value_or(false));
  EXPECT_TRUE(nulls.page.snapshot_cursor.is_null());
  EXPECT_TRUE(nulls.page.ledger_window.is_null());
  EXPECT_FALSE(nulls.rows);

  auto given = decoded(
      R"({"full":true,"has_more":true,"server_time":"t","next":9,"types":["menu_item"],)"
      R"("snapshot_cursor":{"after_seq":4,"horizon":9,"started_at":"s","window_from":"w"},)"
      R"("ledger_window":{"from":"2026-12-01T00:00:00Z","to":"x"},)"
      R"("asset_bundle":{"bytes":10,"seq":2,"sha256":"ab","url":"/b"},)"
      R"("checksums":{"menu_item":{"checksum":"c","count":2,"extra":1}},)"
      R"("changes":[{"data":null,"id":"0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2b","op":"upsert","seq":3,"type":"customer"},)"
      R"({"data":{"a":1},"id":"0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2c","op":"delete","seq":4,"type":"customer"},)"
      R"({"data":{"a":1},"id":"0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2d","op":"upsert","seq":5,"type":"customer"}],)"
      R"("data":{"menu_item":[ {"id":"m1","n":[1, 2]} , {"id":"m2"} ],"category":[]}})");
  EXPECT_EQ(given.page.snapshot_cursor.value().after_seq, 4);
  EXPECT_EQ(given.page.ledger_window.value().from, "2026-12-01T00:00:00Z");
  EXPECT_EQ(given.page.asset_bundle.value().url, "/b");
  EXPECT_EQ(given.page.checksums->at("menu_item").count, 2);
  ASSERT_EQ(given.page.changes->size(), 3u);
  // An upsert with null data counts as a removal, and so does a delete that carries data; only the
  // upsert with data does not.
  EXPECT_TRUE((*given.page.changes)[0].removal());
  EXPECT_TRUE((*given.page.changes)[1].removal());
  EXPECT_FALSE((*given.page.changes)[2].removal());
  ASSERT_TRUE(given.rows);
  // Whitespace around an element is cut off, but the text inside stays as written, such as the
  // space in [1, 2].
  EXPECT_EQ(given.rows->at("menu_item"),
            (std::vector<std::string_view>{R"({"id":"m1","n":[1, 2]})", R"({"id":"m2"})"}));
  EXPECT_TRUE(given.rows->at("category").empty());

  // An empty object still counts as given: rows is set and holds no types, unlike the null case
  // above.
  auto empty_data = decoded(R"({"data":{},)" + std::string(kBare) + "}");
  ASSERT_TRUE(empty_data.rows);
  EXPECT_TRUE(empty_data.rows->empty());

  // A key given twice is read with its last value, the changes too (an earlier list that does not
  // read as changes included).
  EXPECT_TRUE(decoded(R"({"full":false,)" + std::string(kBare.substr(13)) + R"(,"full":true})").page.full);
  const std::string change =
      R"({"data":{"a":1},"id":"0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2d","op":"upsert","seq":5,"type":"customer"})";
  // Each first list makes the one-pass read give up for its own reason: an element that is no
  // change, a second "changes" after a readable one, and a value that is no array. The two-pass
  // read then keeps the last value, so exactly one change is expected, not two or three.
  const std::string firsts[] = {R"([{"seq":"x"}])", "[" + change + "," + change + "]", "null"};
  for (const std::string& first : firsts) {
    SCOPED_TRACE(first);
    auto twice = decoded(R"({"changes":)" + first + "," + std::string(kBare) + R"(,"changes":[)" + change + "]}");
    ASSERT_TRUE(twice.page.changes);
    ASSERT_EQ(twice.page.changes->size(), 1u);
    EXPECT_EQ((*twice.page.changes)[0].data.text, R"({"a":1})");
    EXPECT_EQ((*twice.page.changes)[0].seq, 5);
  }
}

TEST(PullReplyTest, RefusesBodiesThatDoNotReadAsOnePage) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"{}", "full"},
      {R"({"full":true})", "has_more"},
      {"[]", ""},
      {"{" + std::string(kBare), ""},
      {"{" + std::string(kBare) + "} x", ""},
      {"{" + std::string(kBare) + R"(,"data":"rows"})", ""},
      {"{" + std::string(kBare) + R"(,"data":7})", ""},
      {"{" + std::string(kBare) + R"(,"data":{"menu_item":{}}})", ""},
      {R"({"f\u0075ll":false,"has_more":false,"server_time":"t"})", ""},
      {"{" + std::string(kBare) + R"(,"checksums":{"t":{"checksum":"c"}}})", "count"},
      {"{" + std::string(kBare) + R"(,"snapshot_cursor":{"after_seq":1,"horizon":2,"window_from":"w"}})", "started_at"},
      {"{" + std::string(kBare) + R"(,"changes":[{"data":1,"id":"x","op":"a","seq":1,"type":"t"}]})", ""},
  };
  for (const auto& [body, names] : cases) {
    auto page = decode_pull_response(body);
    // Stops the test here if the body was read, because the lines below ask the result for its
    // error.
    ASSERT_FALSE(page) << body;
    EXPECT_TRUE(page.error().detail.starts_with("decode: ")) << page.error().detail;
    EXPECT_NE(page.error().detail.find(names), std::string::npos) << page.error().detail;
  }
}

}  // namespace
}  // namespace velto::sync
