/*
 * Writes till rows and kv entries through the fixture's store, then checks what current_till and
 * the require_ forms return. put_till prepares the ledger side and point the kv side, so a test
 * can leave one out or make the two disagree. The tests cover the whole path, each step that finds
 * nothing, two tellers on one terminal, the move of the old entry and a failing statement.
 */
#include "core/till/current_till.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"

namespace velto::till {
namespace {

using ledger::test::j;

class CurrentTillTest : public ledger::test::LedgerFixture {
 protected:
  // The row's key is taken from the record itself, so the JSON passed in must hold "id" as text.
  void put_till(std::string_view record) {
    ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) {
      const json::Value till = j(record);
      return ledger::ledger_upsert(db, ledger::kTill, *till.find("id")->as_string(), till,
                                   ledger::LedgerWriteOrigin::Local());
    }));
  }
  // Also makes this user the active one, so the last call decides whose till is current.
  void point(std::string_view user, std::string_view till) {
    ASSERT_TRUE(store->kv_set("till:active_user", user));
    ASSERT_TRUE(store->kv_set(device_till_key(user), till));
  }
};

TEST_F(CurrentTillTest, FollowsTheActiveUsersPointerToTheLedgerRow) {
  // The member "extra" shows that a record with more in it still reads.
  put_till(R"({"id":"t1","branch_id":"b1","teller_id":"u1","teller_name":"Mona","status":"open",
               "opening_cash":5000,"opened_at":"2024-07-15T08:00:00+03:00","device_id":"d1",
               "device_code":"K7","verification":"server","opened_while_another_open":true,"extra":1})");
  point("u1", "t1");
  const auto till = current_till(*store).value();
  ASSERT_TRUE(till.has_value());
  EXPECT_EQ(*till, (TillView{"t1", "b1", "u1", "Mona", 5000, "2024-07-15T08:00:00+03:00", "open", true, "d1", "K7",
                             "server", true}));
  EXPECT_EQ(require_open_till(*store).value().id, "t1");
}

TEST_F(CurrentTillTest, AClosedTillStaysCurrentButIsNotOpen) {
  put_till(R"({"id":"t1","teller_id":"u1","status":"closed"})");
  point("u1", "t1");
  const auto till = require_current_till(*store).value();
  EXPECT_FALSE(till.is_open);
  EXPECT_EQ(till.verification, "legacy");  // recorded before tills carried one
  const auto refused = require_open_till(*store);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), VeltoError::validation("till", "no open till"));
}

TEST_F(CurrentTillTest, NoTillWhenAnyStepFindsNothing) {
  put_till(R"({"id":"t1","status":"open"})");
  put_till(R"({"id":"bad","opening_cash":"5000"})");  // does not read as a till record
  struct Case {
    const char* name;
    std::optional<std::string> active_user;
    std::optional<std::string> pointer;
  };
  // In the first two cases u1's pointer and the row t1 are both good, so only the active user can
  // be what yields no till.
  for (const Case& c : {Case{"nobody active", std::nullopt, "t1"}, Case{"empty active user", "", "t1"},
                        Case{"no pointer", "u1", std::nullopt}, Case{"pointer to a missing row", "u1", "t9"},
                        Case{"pointer to an unreadable row", "u1", "bad"}}) {
    SCOPED_TRACE(c.name);
    // Without this, the pointer to t1 set by the first case would still be there for "no pointer",
    // and a till would be found.
    exec("DELETE FROM kv WHERE k='till:active_user' OR k LIKE 'device_till:%'");
    if (c.active_user) {
      ASSERT_TRUE(store->kv_set("till:active_user", *c.active_user));
    }
    if (c.pointer) {
      ASSERT_TRUE(store->kv_set(device_till_key("u1"), *c.pointer));
    }
    EXPECT_EQ(current_till(*store).value(), std::nullopt);
    const auto refused = require_current_till(*store);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), VeltoError::validation("till", "no till"));
  }
  // The pointer to a missing row is left in place.
  EXPECT_EQ(store->kv_get(device_till_key("u1")).value(), "bad");
}

TEST_F(CurrentTillTest, EachTellerKeepsTheirOwnPointer) {
  put_till(R"({"id":"t1","teller_id":"u1","status":"open"})");
  put_till(R"({"id":"t2","teller_id":"u2","status":"open"})");
  point("u1", "t1");
  point("u2", "t2");
  EXPECT_EQ(require_current_till(*store).value().id, "t2");
  // Only the active user changes; u1's pointer sits under its own key and still names t1.
  ASSERT_TRUE(store->kv_set("till:active_user", "u1"));
  EXPECT_EQ(require_current_till(*store).value().id, "t1");
}

TEST_F(CurrentTillTest, TheOldSingleTillEntryMovesBeforeThePointerIsFollowed) {
  put_till(R"({"id":"t1","teller_id":"u1","status":"closed"})");
  point("u1", "t1");
  // The ledger lacks t9, so the entry is adopted as a row and u1's pointer moves from t1 to t9.
  // Were the pointer followed without the move, the closed t1 would be the answer.
  ASSERT_TRUE(store->kv_set("current_shift", R"({"id":"t9","teller_id":"u1","status":"open"})"));
  const auto till = current_till(*store).value();
  ASSERT_TRUE(till.has_value());
  EXPECT_EQ(till->id, "t9");
  EXPECT_TRUE(till->is_open);
  EXPECT_EQ(store->kv_get("current_shift").value(), std::nullopt);
  EXPECT_EQ(store->kv_get(device_till_key("u1")).value(), "t9");
}

TEST_F(CurrentTillTest, AFailedPointerReadIsAnError) {
  ASSERT_TRUE(store->kv_set("till:active_user", "u1"));
  // The pointer statement joins ledger_tills, so it fails once that name is gone, and the failure
  // must not pass for "no till".
  exec("ALTER TABLE ledger_tills RENAME TO gone");
  const auto r = current_till(*store);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
}

}  // namespace
}  // namespace velto::till
