/*
 * Checks the draft list from stored text to finished rows, and the move of older drafts by the
 * exact text it leaves behind. Most steps write JSON straight into the store, sign a user in or
 * out, call the listing and then compare rows or entries. The last test calls the move directly,
 * because the listing discards the move's result.
 */
#include "core/cart/draft_list.h"

#include <gtest/gtest.h>

#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

// Builds one held order as JSON, using the id as the name as well. `extra` is pasted in after
// created_at, so it must bring its own leading comma, and `cart` must already be JSON; neither is
// escaped.
std::string held_text(std::string_view id, std::string_view status, std::string_view created_at,
                 std::string_view extra = "", std::string_view cart = "null") {
  return std::string(R"({"id":")") + std::string(id) + R"(","branch_id":"b1","name":")" + std::string(id) +
         R"(","cart":)" + std::string(cart) + R"(,"status":")" + std::string(status) + R"(","created_at":")" +
         std::string(created_at) + "\"" + std::string(extra) + "}";
}

class DraftListTest : public test::CartFixture {
 protected:
  // The marker keeps an entry that was never written apart from one that holds "[]", a difference
  // the tests rely on.
  std::string kv(std::string_view key) { return entry(key).value_or("<none>"); }

  // Passing std::nullopt as the branch gives a session that has a user but no branch, the case in
  // which the move must not run.
  void sign_in(std::string user_id, std::optional<std::string> branch_id = "b1") {
    session::SessionState state;
    state.snapshot.user_id = std::move(user_id);
    state.snapshot.branch_id = std::move(branch_id);
    session.set(std::move(state));
  }
  std::vector<DraftView> list() {
    auto drafts = list_cart_drafts(env(), {});  // the sweep is the floor's, tested there
    EXPECT_TRUE(drafts.has_value());
    return drafts.value_or(std::vector<DraftView>{});
  }
  // Reduces rows to their ids in list order, so one comparison checks both the filter and the
  // sort.
  static std::vector<std::string> ids(const std::vector<DraftView>& views) {
    std::vector<std::string> out;
    for (const DraftView& v : views) out.push_back(v.id);
    return out;
  }
};

TEST_F(DraftListTest, ListsParkedAndElsewhereOpenNewestFirst) {
  sign_in("u1");
  const std::string lines =
      R"({"lines":[{"item_id":"A","name":"A","unit_price_minor":150,"qty":2},)"
      R"({"item_id":"B","name":"B","unit_price_minor":150,"qty":1}]})";
  // Seven orders cover the filter and the sort. "mine" is resumed by this terminal, "gone" and
  // "paid" are closed, so four remain. "theirs" is the oldest of those, which shows that being
  // resumed elsewhere does not move a row up. Compared as text, "offset" with its 11:30 would
  // wrongly come first.
  ASSERT_TRUE(store->kv_set(
      "held:mirror",
      "[" + held_text("old", "held", "2026-03-01T09:00:00Z", R"(,"created_by":"u2","created_by_name":"Sara")", lines) + "," +
          held_text("new", "held", "2026-03-01T10:00:00Z", R"(,"created_by":"u1")") + "," +
          held_text("mine", "resumed", "2026-03-01T11:00:00Z", R"(,"claimed_by_device":"11111111-2222-4333-8444-555555555555")") + "," +
          held_text("theirs", "resumed", "2026-03-01T08:00:00Z", R"(,"claimed_by_device":"dev-2","table_id":"T1")") + "," +
          held_text("gone", "discarded", "2026-03-01T12:00:00Z") + "," + held_text("paid", "completed", "2026-03-01T12:00:00Z") +
          "," + held_text("offset", "held", "2026-03-01T11:30:00+02:00") + "]"));
  const std::vector<DraftView> views = list();
  // 11:30+02:00 is 09:30 UTC: by instant, between 10:00 and 09:00.
  EXPECT_EQ(ids(views), (std::vector<std::string>{"new", "offset", "old", "theirs"}));
  ASSERT_EQ(views.size(), 4u);
  // The count adds quantities, not lines: 2 + 1 = 3. The total is 2 × 150 + 1 × 150 = 450.
  EXPECT_EQ(views[2].item_count, 3);
  EXPECT_EQ(views[2].total_minor, 450);
  EXPECT_TRUE(views[2].started_by_other);
  EXPECT_EQ(views[2].started_by_name, "Sara");
  EXPECT_FALSE(views[0].started_by_other);
  EXPECT_TRUE(views[3].resumed);
  EXPECT_EQ(views[3].table_id, "T1");

  // With nobody signed in the user id is empty, so even the order created by u2 is not marked as
  // someone else's.
  session.set(std::nullopt);
  for (const DraftView& v : list()) EXPECT_FALSE(v.started_by_other) << v.id;
}

TEST_F(DraftListTest, OlderDraftsMoveIntoTheHeldOrdersOnce) {
  const std::string lines = R"([{"item_id":"A","name":"Tea","unit_price_minor":500,"qty":2}])";
  // Three drafts, one of which may move: the second repeats D1, and H1 is already a held order.
  // The names "Again" and "Taken" would show up in the stored text below if the wrong one were
  // kept.
  const std::string drafts = R"([{"id":"D1","name":"Bill 1","created_at":"2026-03-01T09:00:00Z","lines":)" + lines +
                             R"(},{"id":"D1","name":"Again","created_at":"2026-03-01T09:05:00Z","lines":[]},)"
                             R"({"id":"H1","name":"Taken","created_at":"2026-03-01T09:00:00Z","lines":[]}])";
  ASSERT_TRUE(store->kv_set("cart:drafts", drafts));
  ASSERT_TRUE(store->kv_set("held:mirror", "[" + held_text("H1", "held", "2026-03-01T08:00:00Z") + "]"));

  // Signed out, or signed in without a branch: nothing moves.
  list();
  sign_in("u1", std::nullopt);
  list();
  EXPECT_EQ(kv("cart:drafts"), drafts);

  sign_in("u1");
  const std::vector<DraftView> views = list();
  EXPECT_EQ(kv("cart:drafts"), "[]");
  // D1 from 09:00 comes before H1 from 08:00, although the move appends it after H1 in the stored
  // list.
  EXPECT_EQ(ids(views), (std::vector<std::string>{"D1", "H1"}));
  EXPECT_EQ(views[0].item_count, 2);
  EXPECT_EQ(views[0].total_minor, 1000);
  // The whole list is written again, so H1 gains its absent fields as null, revision 0 and an
  // empty updated_at. Its name and created_at stay, which proves the draft of the same id did not
  // touch it.
  EXPECT_EQ(kv("held:mirror"),
            std::string(R"([{"id":"H1","branch_id":"b1","table_id":null,"table_label":null,"name":"H1","cart":null,)"
                R"("status":"held","device_id":null,"claimed_by_device":null,"revision":0,)"
                R"("created_at":"2026-03-01T08:00:00Z","updated_at":""},)") +
                R"({"id":"D1","branch_id":"b1","table_id":null,"table_label":null,"name":"Bill 1",)"
                R"("cart":{"discount_id":null,"lines":[{"addons":[],"item_id":"A","name":"Tea","notes":null,)"
                R"("optionals":[],"qty":2,"size_label":null,"unit_price_minor":500}]},"status":"held",)"
                R"("device_id":"11111111-2222-4333-8444-555555555555","claimed_by_device":null,"revision":1,"created_at":"2026-03-01T09:00:00Z",)"
                R"("updated_at":"2026-03-01T09:00:00Z"}])");

  // "[]" and unreadable text stay as they are.
  for (const char* stored : {"[]", "not json", R"([{"id":"D2"}])"}) {
    ASSERT_TRUE(store->kv_set("cart:drafts", stored));
    list();
    EXPECT_EQ(kv("cart:drafts"), stored);
  }
}

TEST_F(DraftListTest, NoDraftsAndNoHeldOrdersWriteNothing) {
  sign_in("u1");
  EXPECT_TRUE(list().empty());
  // The entry must still be absent here; a move that wrote "[]" without having drafts would fail
  // this check.
  EXPECT_EQ(kv("cart:drafts"), "<none>");
}

TEST_F(DraftListTest, TheMoveIsAllOrNothing) {
  // D1 is not held yet and H1 is, so the move has a real change to make in both entries and
  // earlier content to preserve in each.
  put("cart:drafts", R"([{"id":"D1","name":"B","created_at":"2026-03-01T09:00:00Z","lines":[]}])");
  put("held:mirror", "[" + held_text("H1", "held", "2026-03-01T08:00:00Z") + "]");
  expect_all_or_nothing([&] { return move_legacy_drafts(lock, *store, "b1", test::kDevice); });
}

}  // namespace
}  // namespace velto::cart
