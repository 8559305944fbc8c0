/*
 * Checks what a move between tables leaves in the outbox and which names it adds to the views. The
 * move helper runs the switch in a transaction as the test actor, whose fixed time lets notes and
 * event times be compared exactly. Keys end in a random UUID, so they are checked by prefix and
 * form instead. Other tests cover reading a note back and a move that fails part way.
 */
#include "core/tables/table_hold.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using test::test_actor;

class TableHold : public test::TablesFixture {
 protected:
  Result<void> move(std::optional<std::string> from, std::optional<std::string> to, bool bus = false,
                    std::vector<std::string>* views = nullptr) {
    return in_tx([&](const store::StoreLock& locked,
                     std::vector<std::string>& v) { return switch_table_hold(locked, test_actor(), from, to, bus, v); },
                 views);
  }
};

// "table-release:T1:" followed by a lower-case hyphenated version-4 UUID.
void expect_key(const std::string& key, std::string_view prefix) {
  ASSERT_EQ(key.substr(0, prefix.size()), prefix);
  auto id = Uuid::parse(key.substr(prefix.size()));
  ASSERT_TRUE(id) << key;
  EXPECT_EQ(id->version(), 4);
  // Parsing alone could accept other spellings; comparing with the text written back pins the
  // lower-case hyphenated form.
  EXPECT_EQ(id->to_string(), key.substr(prefix.size()));
}

TEST_F(TableHold, AMoveReleasesTheOldTableBeforeHoldingTheNewOne) {
  std::vector<std::string> views;
  ASSERT_TRUE(move("T1", "T2", false, &views));
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].op_type, "release_table");
  // Payloads are compared as text, so the order of the members counts as well as their values.
  EXPECT_EQ(items[0].payload, R"({"table_id":"T1","request":{"bus":false}})");
  expect_key(items[0].id, "table-release:T1:");
  EXPECT_EQ(items[0].idempotency_key, items[0].id);
  EXPECT_EQ(items[1].op_type, "hold_table");
  EXPECT_EQ(items[1].payload, R"({"table_id":"T2","request":{}})");
  expect_key(items[1].id, "table-hold:T2:");
  for (const auto& item : items) {
    EXPECT_EQ(item.event_at, "2026-03-01T12:00:00Z");
    EXPECT_EQ(item.user_id, "u1");
    EXPECT_EQ(item.clock_offset_ms, 0);
    EXPECT_EQ(item.till_id, std::nullopt);
    EXPECT_EQ(item.device_id, std::nullopt);
  }
  // The order is part of the check: both notes first, then "outbox" and "floor" once for each
  // queued command. Repeated names are not merged.
  EXPECT_EQ(views, (std::vector<std::string>{"note:table.status 2026-03-01T12:00:00Z T1",
                                             "note:table.status 2026-03-01T12:00:00Z T2", "outbox", "floor", "outbox",
                                             "floor"}));
}

TEST_F(TableHold, OnlyTheSidesThatChangeAreQueuedAndEachTableGivenIsNoted) {
  struct Case {
    std::string name;
    std::optional<std::string> from, to;
    bool bus;
    std::vector<std::string> payloads;
    std::vector<std::string> moved;  // the tables noted, each as its caller has just written it
  };
  const std::vector<Case> cases = {
      // Queues nothing, yet the table was written: taken again, or completed on its own table.
      {"same table", "T1", "T1", false, {}, {"T1"}},
      {"no tables", std::nullopt, std::nullopt, false, {}, {}},
      {"onto a table", std::nullopt, "T3", false, {R"({"table_id":"T3","request":{}})"}, {"T3"}},
      {"off a table", "T1", std::nullopt, false, {R"({"table_id":"T1","request":{"bus":false}})"}, {"T1"}},
      {"bussed", "T1", std::nullopt, true, {R"({"table_id":"T1","request":{"bus":true}})"}, {"T1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so the rows of the case before are cleared; otherwise they would
    // be counted among this case's payloads.
    ASSERT_TRUE(store->store_lock().conn().execute("DELETE FROM outbox"));
    std::vector<std::string> views;
    ASSERT_TRUE(move(c.from, c.to, c.bus, &views));
    std::vector<std::string> payloads;
    for (const auto& item : outbox()) payloads.push_back(item.payload);
    EXPECT_EQ(payloads, c.payloads);
    // A set is used because the "same table" case notes T1 twice, once as the table left and once
    // as the table taken.
    std::set<std::string> moved;
    for (const auto& name : views) {
      // The list also holds plain view names such as "outbox" and "floor"; these read as no note
      // and are passed over.
      if (auto note = read_table_status_note(name)) {
        EXPECT_EQ(note->at, "2026-03-01T12:00:00Z");
        moved.insert(note->table_id);
      }
    }
    EXPECT_EQ(moved, std::set<std::string>(c.moved.begin(), c.moved.end()));
  }
}

TEST_F(TableHold, ATableNoteReadsBackAndNoOtherNameReadsAsOne) {
  // The id contains a space on purpose: the split is at the first space, after the time, so "T 1"
  // comes back whole.
  EXPECT_EQ(read_table_status_note(table_status_note("T 1", "2026-03-01T12:00:00Z")),
            (TableStatusNote{"T 1", "2026-03-01T12:00:00Z"}));
  // Each name breaks one rule, in this order: no note prefix, another kind of note, the kind
  // without the prefix, no table after the time, an empty time, an empty table id.
  for (const char* name :
       {"floor", "note:other 2026-03-01T12:00:00Z T1", "table.status 2026-03-01T12:00:00Z T1",
        "note:table.status 2026-03-01T12:00:00Z", "note:table.status  T1", "note:table.status 2026-03-01T12:00:00Z "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_table_status_note(name), std::nullopt);
  }
}

// Rows 0 and 1 are the first move and 2 and 3 the second, so release is compared with release and
// hold with hold. Were the keys repeated, the idempotent insert would not give four rows.
TEST_F(TableHold, TheSameMoveTwiceQueuesFreshKeys) {
  ASSERT_TRUE(move("T1", "T2"));
  ASSERT_TRUE(move("T1", "T2"));
  auto items = outbox();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_NE(items[0].id, items[2].id);
  EXPECT_NE(items[1].id, items[3].id);
}

TEST_F(TableHold, AFailedHoldTakesTheReleaseBackWithIt) {
  // The hold is the move's second insert; some budgets let the release through first.
  at_every_fault([&] { return move("T1", "T2"); }, [&] { EXPECT_TRUE(outbox().empty()); });
  // Exactly one move's two rows remain. Since every attempt makes new keys, a release left over
  // from a failed attempt would appear as a third row.
  EXPECT_EQ(outbox().size(), 2u);
}

}  // namespace
}  // namespace velto::tables
