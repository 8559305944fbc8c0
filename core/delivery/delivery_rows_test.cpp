#include "core/delivery/delivery_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/delivery/delivery_test_orders.h"
#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::delivery {
namespace {

class DeliveryRowsTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("velto.db"), clock).value();

  void put_row(std::string_view branch, std::optional<std::string> data) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('delivery', ?1, ?2, 1, ?3)",
        std::string(test::kOrderId), std::string(branch), data));
  }
  std::optional<std::string> row_text(std::string_view branch = "B1") {
    auto locked = store->store_lock();
    auto data = locked.conn().query_optional<std::optional<std::string>>(
        "SELECT data FROM sync_rows WHERE type='delivery' AND id=?1 AND branch_id=?2", std::string(test::kOrderId),
        std::string(branch));
    EXPECT_TRUE(data);
    return data && *data ? **data : std::nullopt;
  }
  // Patches a row holding `text`: it ends as the whole text parsed and then patched with the
  // reply would, and a text that does not parse fails with parse's error and stays.
  void expect_patched_as_parsed(const std::string& text, const api::DeliveryOrder& reply) {
    put_row("B1", text);
    auto patched = patch_delivery_row(*store, "B1", reply);
    auto parsed = json::parse(text);
    if (!parsed) {
      ASSERT_FALSE(patched);
      EXPECT_EQ(patched.error().display(), VeltoError::internal("json: " + parsed.error().display()).display());
      EXPECT_EQ(row_text(), text);
      return;
    }
    ASSERT_TRUE(patched) << patched.error().display();
    EXPECT_TRUE(*patched);
    json::Value patch = api::write_delivery_order_json(reply);
    for (auto& [key, value] : *patch.as_object()) parsed->set(key, std::move(value));
    EXPECT_EQ(row_text(), json::to_string(*parsed));
  }
  // The messages published since the receiver subscribed.
  static std::vector<store::ChangeMessage> drain(store::ChangeReceiver& changes) {
    std::vector<store::ChangeMessage> out;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      out.push_back(r.message);
    return out;
  }
};

TEST_F(DeliveryRowsTest, MergesTheReplyAtTheTopLevelAndPublishesOnceAfterCommit) {
  // Stored: an unknown key, a delivery_ref the reply leaves absent, a landmark the reply nulls,
  // a nested cart the reply replaces, times in forms the writer normalises.
  json::Value stored = test::order_json(
      R"({"zz_local":{"keep":1},"delivery_ref":"D-1","landmark":"Gate 2",)"
      R"("cart":{"lines":[{"name":"Tea"}],"note":"old"},"status":"received"})");
  put_row("B1", json::to_string(stored));
  put_row("B2", json::to_string(stored));
  auto changes = store->store_subscribe_changes();

  const api::DeliveryOrder reply = test::order_with(
      R"({"landmark":null,"cart":{"lines":[{"name":"Latte"}]},"status":"confirmed",)"
      R"("confirmed_at":"2024-05-01T07:00:00.5Z","preparing_at":"2024-05-01T07:00:00+00:00"})");
  ASSERT_EQ(patch_delivery_row(*store, "B1", reply), true);

  const json::Value row = test::parse_json(row_text().value());
  EXPECT_EQ(json::to_string(*row.find("zz_local")), R"({"keep":1})");
  EXPECT_EQ(*row.find("delivery_ref")->as_string(), "D-1");
  EXPECT_TRUE(row.find("landmark")->is_null());
  EXPECT_EQ(json::to_string(*row.find("cart")), R"({"lines":[{"name":"Latte"}]})");
  EXPECT_EQ(*row.find("status")->as_string(), "confirmed");
  EXPECT_EQ(*row.find("confirmed_at")->as_string(), "2024-05-01T07:00:00.500Z");
  EXPECT_EQ(*row.find("preparing_at")->as_string(), "2024-05-01T07:00:00Z");
  // Compact, keys in byte order.
  EXPECT_EQ(row_text().value(), json::to_string(row));
  std::vector<std::string> keys;
  for (const auto& [key, value] : *row.as_object()) keys.push_back(key);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // The other branch's row of the same id is untouched.
  EXPECT_EQ(row_text("B2"), json::to_string(stored));
  EXPECT_EQ(drain(changes), (std::vector<store::ChangeMessage>{{"delivery"}}));
}

TEST_F(DeliveryRowsTest, TheMergeReadsTheStoredTextAsParseDoes) {
  // The stored members the reply replaces are only checked, not built: every stored text ends as
  // the whole text parsed and then patched would, and a broken one fails with parse's error.
  const api::DeliveryOrder reply = test::order_with(R"({"status":"confirmed","cart":{"lines":[]}})");
  const std::string_view cases[] = {
      R"({"zz":1,"zz":{"b":2,"a":1},"status":"x","status":"y"})",  // repeated keys: the last stays
      R"({ "cart" : [ {"deep":[[[1]]]} ] , "b" : "\u00e9" })",      // spacing and escapes
      R"({"":0,"carts":2,"a":1,"\u00e9":3,"id":7})",                  // kept keys before, among and after the reply's
      R"({"cart":[1,2,}")",                                          // broken inside a replaced member
      R"({"status":"x"} trailing)",
      R"({"status":1e999})",
      "{}",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    expect_patched_as_parsed(std::string(text), reply);
  }
}

TEST_F(DeliveryRowsTest, ARowHoldingTheReplysOwnTextEndsAsParsingItWould) {
  // The common row holds what the server sent before, byte for byte: those members are compared
  // with the reply's text, not read again. Changed, repeated, broken or extra members around them
  // must end as the general merge ends them.
  const api::DeliveryOrder reply = test::order_with(
      R"({"status":"confirmed","total":1500,"cart":{"lines":[{"name":"Tea","qty":2}]},"landmark":null})");
  const std::string own = json::to_string(api::write_delivery_order_json(reply));
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string text = own;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const std::string total = R"("total":1500)";
  const std::string cases[] = {
      own,
      " \n" + own + "\t",
      with(R"("status":"confirmed")", R"("status" : "received" )"),
      with(total, R"("total":15000)"),  // the reply's text only the start of the stored value
      with(total, R"("total":1500.5)"),
      with(total, R"("total":1500e1)"),
      with(total, total + "," + total),                 // a repeated member
      with(R"("status")", R"("st\u0061tus")"),            // an escaped key naming a replaced member
      with(total, total + R"(,"zz":{"a":[1]})"),           // a member the reply lacks stays
      with(R"("landmark":null)", R"("landmark":"Gate 2")"),
      with(R"("landmark":null)", R"("landmark":nul)"),
      with(total, total + ","),                            // broken after an equal member
      with(total, total + "}"),
      with(total, R"("total":[1500)"),
      with(total, R"("total":1e999)"),
      with(R"({"name":"Tea","qty":2})", R"({"name":"Tea\ud800","qty":2})"),
      own + "x",
      own.substr(0, own.size() - 1),
      own.substr(0, own.find(total) + total.size()),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    expect_patched_as_parsed(text, reply);
  }
}

TEST_F(DeliveryRowsTest, ARowThatCannotBePatchedStaysAsItWasAndNothingIsPublished) {
  const api::DeliveryOrder reply = test::order_with(R"({"status":"confirmed"})");
  struct Case {
    std::string_view what;
    std::optional<std::string> data;
    bool fails;
  };
  const Case cases[] = {
      {"an array", "[1,2]", false},
      {"a string", R"("x")", false},
      {"not JSON", "{not json", true},
  };
  auto changes = store->store_subscribe_changes();
  EXPECT_EQ(patch_delivery_row(*store, "B1", reply), false);  // no row: none is made
  EXPECT_EQ(row_text(), std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_row("B1", c.data);
    auto patched = patch_delivery_row(*store, "B1", reply);
    EXPECT_EQ(patched.has_value(), !c.fails);
    if (patched) {
      EXPECT_FALSE(*patched);
    }
    EXPECT_EQ(row_text(), c.data);
  }
  EXPECT_EQ(patch_delivery_row(*store, "B9", reply), false);
  EXPECT_TRUE(drain(changes).empty());
}

}  // namespace
}  // namespace velto::delivery
