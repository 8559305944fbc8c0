#include "core/schema/migrate.h"
#include "core/store/outbox_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/outbox_status_test_fixture.h"
#include "testing/manual_clock.h"

namespace velto::store {
namespace {

using testing::ManualClock;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class OutboxQueriesTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::shared_ptr<Store> store = schema::open_store("", clock).value();

  // Queues an item and puts it into `status`; returns its seq.
  std::int64_t add(const std::string& id, const std::string& op_type, const std::string& status,
                   std::optional<std::string> till_id = "T1", std::optional<std::int64_t> depends_on = std::nullopt,
                   std::optional<std::string> user_id = std::nullopt, std::int64_t next_attempt_at = 0) {
    NewOutboxEntry e;
    e.id = id;
    e.op_type = op_type;
    e.idempotency_key = id;
    e.payload = "{}";
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.till_id = std::move(till_id);
    e.depends_on_seq = depends_on;
    e.user_id = std::move(user_id);
    auto locked = store->store_lock();
    const std::int64_t seq = outbox_insert(locked, e).value();
    EXPECT_TRUE(put_outbox_status(locked.conn(), seq, status));
    EXPECT_TRUE(locked.conn().execute("UPDATE outbox SET next_attempt_at=?2 WHERE seq=?1", seq, next_attempt_at));
    return seq;
  }
  // outbox_blocked_by_dead_count answers what the list says: its length, and whether a listed
  // item closes a till or a shift.
  void expect_count_as_listed() {
    const Pairs listed = outbox_blocked_by_dead(*store).value();
    const bool closes = std::ranges::any_of(
        listed, [](const auto& item) { return item.second == "close_till" || item.second == "close_shift"; });
    EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(),
              (BlockedByDead{static_cast<std::uint32_t>(listed.size()), closes}));
  }
  OutboxEntry entry(std::int64_t seq) {
    const auto open = outbox_list_open(*store).value();
    for (const auto& e : open) {
      if (e.seq == seq) return e;
    }
    ADD_FAILURE() << "no open item " << seq;
    return {};
  }
  static std::vector<std::string> ids(const std::vector<OutboxEntry>& items) {
    std::vector<std::string> out;
    for (const auto& e : items) out.push_back(e.id);
    return out;
  }
};

TEST_F(OutboxQueriesTest, ListsFilterByStatusTillAndTypeInQueueOrder) {
  add("a", "open_till", "acked");
  add("b", "create_order", "pending");
  add("c", "create_order", "inflight", "T2");
  add("d", "void_order", "dead", std::nullopt);
  add("e", "cash_movement", "pending", "T2");
  add("f", "close_till", "dead");

  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(outbox_list_open(*store).value()), (Ids{"b", "c", "d", "e", "f"}));
  EXPECT_EQ(ids(outbox_list_pending(*store).value()), (Ids{"b", "c", "e"}));
  EXPECT_EQ(ids(outbox_list_open_for_till(*store, "T1").value()), (Ids{"b", "f"}));
  const std::vector<std::string> types = {"close_till", "create_order", "open_till"};
  EXPECT_EQ(ids(outbox_list_open_of_types(*store, types).value()), (Ids{"b", "c", "f"}));
  // Of one type, the open items whose payload names a text: not an acked one, not another type's.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(R"(UPDATE outbox SET payload='{"ticket_id":"t-9"}' WHERE id IN ('a','c','d'))"));
  }
  EXPECT_EQ(ids(outbox_list_open_naming(*store, "create_order", "t-9").value()), (Ids{"c"}));
  EXPECT_EQ(ids(outbox_list_open_naming(*store, "void_order", "t-9").value()), (Ids{"d"}));
  EXPECT_EQ(ids(outbox_list_open_naming(*store, "open_till", "t-9").value()), Ids{});
  EXPECT_EQ(ids(outbox_list_open_naming(*store, "create_order", "t-8").value()), Ids{});
  EXPECT_EQ(outbox_pending_count(*store).value(), 3u);
  EXPECT_EQ(outbox_dead_count(*store).value(), 2u);

  EXPECT_EQ(outbox_open_seq_of(*store, "a").value(), std::nullopt);  // acked is not open
  EXPECT_EQ(outbox_open_seq_of(*store, "d").value(), 4);
  EXPECT_EQ(outbox_open_seq_of(*store, "zz").value(), std::nullopt);
  EXPECT_EQ(outbox_status_of(*store, 1).value(), "acked");
  EXPECT_EQ(outbox_status_of(*store, 99).value(), std::nullopt);
}

TEST_F(OutboxQueriesTest, DueItemsOfTheTellerAndOfNobody) {
  add("mine", "create_order", "pending", "T1", std::nullopt, "U1", 1000);
  add("nobodys", "create_order", "pending", "T1", std::nullopt, std::nullopt, 0);
  add("theirs", "create_order", "pending", "T1", std::nullopt, "U2", 0);
  add("later", "create_order", "pending", "T1", std::nullopt, "U1", 1001);
  add("flying", "create_order", "inflight", "T1", std::nullopt, "U1", 0);
  add("dead", "create_order", "dead", "T1", std::nullopt, "U1", 0);

  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(outbox_due_for_user(*store, 1000, std::string("U1")).value()), (Ids{"mine", "nobodys"}));
  EXPECT_EQ(ids(outbox_due_for_user(*store, 1000, std::nullopt).value()), (Ids{"mine", "nobodys", "theirs"}));
  EXPECT_EQ(ids(outbox_due_for_user(*store, 999, std::string("U1")).value()), (Ids{"nobodys"}));
}

TEST_F(OutboxQueriesTest, RefusedItemsComeWithTheirCapability) {
  const std::int64_t a = add("a", "void_order", "pending");
  const std::int64_t b = add("b", "refund_order", "pending");
  add("c", "create_order", "dead");
  ASSERT_TRUE(outbox_mark_refused(*store, b, "forbidden", "refunds.create"));
  ASSERT_TRUE(outbox_mark_refused(*store, a, "forbidden", "orders.void"));
  auto refused = outbox_list_refused(*store).value();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].first.id, "a");
  EXPECT_EQ(refused[0].second, "orders.void");
  EXPECT_EQ(refused[1].first.id, "b");
  EXPECT_EQ(refused[1].second, "refunds.create");
}

// The till gate: an item waits behind earlier waiting items of its till and behind a dead
// opening of the till, never behind a dead sale or another till's items.
TEST_F(OutboxQueriesTest, TillGateHoldsBehindEarlierItemsOfTheSameTill) {
  struct Case {
    const char* open_op;
    const char* open_status;
    const char* sale_status;
    bool blocked;
  };
  const Case cases[] = {
      {"open_till", "acked", "acked", false},   {"open_till", "acked", "dead", false},
      {"open_till", "acked", "pending", true},  {"open_till", "acked", "inflight", true},
      {"open_till", "dead", "acked", true},     {"open_shift", "dead", "acked", true},
      {"open_till", "pending", "acked", true},  {"open_till", "inflight", "acked", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.open_op) + " " + c.open_status + ", sale " + c.sale_status);
    const std::string till = "T" + std::to_string(n++);
    add(till + "-open", c.open_op, c.open_status, till);
    add(till + "-sale", "create_order", c.sale_status, till);
    add(till + "-other", "create_order", "pending", till + "x");  // another till, queued before
    const std::int64_t later = add(till + "-later", "cash_movement", "pending", till);
    EXPECT_EQ(outbox_till_blockers_before(*store, entry(later)).value(), c.blocked);
  }
}

TEST_F(OutboxQueriesTest, DependencyGateAndItemsWithoutATill) {
  struct Case {
    const char* dep_status;  // "" = the dependency was purged
    bool blocked;
  };
  const Case cases[] = {{"pending", true}, {"inflight", true}, {"dead", true}, {"acked", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dep_status);
    const std::string tag = c.dep_status[0] ? c.dep_status : "purged";
    std::int64_t dep = add("dep-" + tag, "open_ticket", c.dep_status[0] ? c.dep_status : "acked", std::nullopt);
    if (!c.dep_status[0]) {
      {
        auto locked = store->store_lock();
        ASSERT_TRUE(outbox_mark_acked(locked.conn(), dep, std::nullopt, 1));
      }
      ASSERT_EQ(outbox_purge_acked_before(*store, 2).value(), 1u);
    }
    const std::int64_t item = add("item-" + tag, "ticket_add_round", "pending", std::nullopt, dep);
    EXPECT_EQ(outbox_till_blockers_before(*store, entry(item)).value(), c.blocked);
  }
  // No till and no dependency: never held back, whatever waits before it.
  const std::int64_t free = add("free", "bump_kitchen", "pending", std::nullopt);
  EXPECT_FALSE(outbox_till_blockers_before(*store, entry(free)).value());
}

TEST_F(OutboxQueriesTest, BlockedByDeadListsWhatADeadItemHoldsBack) {
  const std::int64_t open = add("open", "open_till", "dead");  // dead opening: holds the till
  add("sale", "create_order", "pending");
  add("close", "close_till", "inflight");
  const std::int64_t dead_sale = add("dead-sale", "create_order", "dead", "T2");
  add("after-dead-sale", "create_order", "pending", "T2");         // a dead sale holds nothing back
  add("dependent", "void_order", "pending", "T2", dead_sale);       // ... except its dependants
  add("other-till", "create_order", "pending", "T3", std::nullopt);
  add("no-till", "bump_kitchen", "pending", std::nullopt, open);  // caught by the dependency alone
  add("acked-after", "create_order", "acked");                     // only open items are listed

  EXPECT_EQ(outbox_blocked_by_dead(*store).value(), (Pairs{{"sale", "create_order"},
                                                           {"close", "close_till"},
                                                           {"dependent", "void_order"},
                                                           {"no-till", "bump_kitchen"}}));
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{4, true}));
}

// The count and the close flag follow the list however an item is held: by its till's dead
// opening, by its dead dependency, or both at once (counted once); a dead or discarded closing
// holds nothing and is not held; a closing held only by its dependency still counts as a closing.
TEST_F(OutboxQueriesTest, BlockedByDeadCountAnswersAsTheListDoes) {
  expect_count_as_listed();  // an empty queue
  const std::int64_t open = add("open", "open_till", "pending");
  const std::int64_t sale = add("sale", "create_order", "pending");
  add("void", "void_order", "pending", "T1", sale);
  add("close", "close_till", "pending");
  const std::int64_t shift = add("shift", "open_shift", "pending", "T2");
  add("shift-close", "close_shift", "inflight", "T2", shift);
  add("other", "create_order", "pending", "T3");
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), BlockedByDead{});  // none dead: nothing held

  ASSERT_TRUE(outbox_mark_dead(*store, sale, "refused"));  // holds its void alone
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{1, false}));

  ASSERT_TRUE(outbox_mark_dead(*store, shift, "refused"));  // T2's closing, by its till and its dependency
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{2, true}));

  ASSERT_TRUE(outbox_mark_dead(*store, open, "refused"));  // T1's void now held both ways, and its close
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{3, true}));
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='dead' WHERE op_type IN ('close_till','close_shift')"));
  }
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{1, false}));
  // A closing of no till held by its dead dependency alone.
  add("loose-close", "close_till", "pending", std::nullopt, sale);
  expect_count_as_listed();
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{2, true}));
}

// The same answer whichever way an item is held: once when held both ways, nothing before a till's
// first dead opening or of another till, and nothing at all while no item is dead.
TEST_F(OutboxQueriesTest, BlockedByDeadFindsEachHeldItemOnceAndNothingWithoutADeadItem) {
  const std::int64_t early = add("early", "create_order", "pending", "T4");
  add("after-early", "void_order", "pending", "T4", early);
  const std::int64_t shift = add("shift", "open_shift", "pending", "T4");
  add("sale", "create_order", "pending", "T4");
  add("held-twice", "void_order", "inflight", "T4", shift);
  const std::int64_t reopen = add("reopen", "open_till", "pending", "T4");
  add("elsewhere", "create_order", "pending", "T5");
  EXPECT_EQ(outbox_blocked_by_dead(*store).value(), Pairs{});
  expect_count_as_listed();

  ASSERT_TRUE(outbox_mark_dead(*store, shift, "refused"));
  ASSERT_TRUE(outbox_mark_dead(*store, reopen, "refused"));  // a later dead opening adds nothing
  EXPECT_EQ(outbox_blocked_by_dead(*store).value(), (Pairs{{"sale", "create_order"}, {"held-twice", "void_order"}}));
  expect_count_as_listed();

  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='dead' WHERE seq=?1", early));
  }
  EXPECT_EQ(outbox_blocked_by_dead(*store).value(),
            (Pairs{{"after-early", "void_order"}, {"sale", "create_order"}, {"held-twice", "void_order"}}));
  expect_count_as_listed();
}

// A dead till opening holds back what waits for it wherever that stands: its own till's items
// after it (as every sale of the till waits for the opening), items of a till named before or after
// its own, of no till, and of its own till queued before it; each counted once, none that is no
// longer waiting.
TEST_F(OutboxQueriesTest, BlockedByDeadCountsADeadOpeningsDependantsWhereverTheyStand) {
  const std::int64_t before = add("before", "cash_movement", "pending", "T5");
  const std::int64_t open = add("open", "open_till", "dead", "T5");
  add("sale", "create_order", "pending", "T5", open);
  add("sale-flying", "create_order", "inflight", "T5", open);
  add("sale-done", "create_order", "acked", "T5", open);
  add("sale-dead", "create_order", "dead", "T5", open);
  add("lower-till", "void_order", "pending", "T4", open);
  add("higher-till", "void_order", "pending", "T6", open);
  add("no-till", "bump_kitchen", "inflight", std::nullopt, open);
  add("lower-done", "void_order", "acked", "T4", open);
  add("unrelated", "create_order", "pending", "T6");
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET depends_on_seq=?2 WHERE seq=?1", before, open));
  }
  expect_count_as_listed();
  // sale, sale-flying, lower-till, higher-till, no-till, before.
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), (BlockedByDead{6, false}));
}

// The drain fills a batch on one held lock and marks its items inflight once it is filled: the
// check of each later item, with the batch still pending, answers as the checks of the items
// marked one by one would have.
TEST_F(OutboxQueriesTest, BatchCheckAnswersAsTheMarksOneByOneWould) {
  struct Case {
    const char* name;
    const char* before;   // an item of the till queued before the batch's item: its op and status ("" none)
    const char* between;  // a pending item of the till between the batch's item and the next ("" none)
    bool in_batch;        // the till's first item is in the batch (else it is acked)
    bool blocked;
  };
  const Case cases[] = {
      {"nothing waits", "", "", true, false},
      {"a pending item after the batch's", "", "create_order", true, true},
      {"a dead opening", "open_till", "", true, true},
      {"a dead opening of a shift, no batch item", "open_shift", "", false, true},
      {"an inflight item, no batch item", "cash_movement", "", false, true},
      {"a dead sale holds nothing", "create_order", "", true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string till = "B" + std::to_string(n++);
    if (c.before[0]) {
      const bool opening = std::string_view(c.before).starts_with("open_");
      const char* status = opening || std::string_view(c.before) == "create_order" ? "dead" : "inflight";
      add(till + "-before", c.before, status, till);
    }
    const std::int64_t first = add(till + "-first", "create_order", c.in_batch ? "pending" : "acked", till);
    if (c.between[0]) add(till + "-between", c.between, "pending", till, std::nullopt, std::nullopt, 1'000'000);
    const std::int64_t next = add(till + "-next", "cash_movement", "pending", till);
    const OutboxEntry item = entry(next);
    {
      auto locked = store->store_lock();
      const BatchOutlook outlook = outbox_batch_outlook(locked).value();
      const BatchTillCheck check{.batch_last = c.in_batch ? std::optional<std::int64_t>(first) : std::nullopt,
                                 .any_inflight = outlook.any_inflight,
                                 .any_dead_opening = outlook.any_dead_opening};
      EXPECT_EQ(outbox_till_blockers_in_batch(locked, item, check).value(), c.blocked);
      // The same once the batch's item is marked: the checks the drain made before.
      if (c.in_batch) {
        const std::int64_t seqs[] = {first};
        ASSERT_TRUE(outbox_mark_inflight(locked, seqs));
        EXPECT_EQ(outbox_till_blockers_before_past_inflight(locked, item).value(), c.blocked);
      } else {
        EXPECT_EQ(outbox_till_blockers_before(locked, item).value(), c.blocked);
      }
    }
    // Leave nothing open for the next case's outlook.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='acked' WHERE till_id=?1", till));
  }
}

TEST_F(OutboxQueriesTest, BatchOutlookAndTheDependencyKnownAcked) {
  {
    auto locked = store->store_lock();
    EXPECT_EQ(outbox_batch_outlook(locked).value().any_inflight, false);
    EXPECT_EQ(outbox_batch_outlook(locked).value().any_dead_opening, false);
  }
  add("sale", "create_order", "inflight", "T9");
  add("dead-sale", "create_order", "dead", "T8");
  {
    auto locked = store->store_lock();
    const BatchOutlook outlook = outbox_batch_outlook(locked).value();
    EXPECT_TRUE(outlook.any_inflight);
    EXPECT_FALSE(outlook.any_dead_opening);  // a dead sale is no dead opening
  }
  add("dead-open", "open_shift", "dead", "T7");
  // An item waiting on its dependency: held back while the dependency is read as pending, let go
  // when the caller knows it acknowledged.
  const std::int64_t dep = add("dep", "open_ticket", "pending", std::nullopt);
  const std::int64_t item = add("item", "ticket_add_round", "pending", std::nullopt, dep);
  const OutboxEntry e = entry(item);
  auto locked = store->store_lock();
  EXPECT_TRUE(outbox_batch_outlook(locked).value().any_dead_opening);
  EXPECT_TRUE(outbox_till_blockers_in_batch(locked, e, {}).value());
  EXPECT_FALSE(outbox_till_blockers_in_batch(locked, e, {.dependency_acked = true}).value());
}

TEST_F(OutboxQueriesTest, ABatchIsMarkedInflightInOneCallWhateverItsSize) {
  std::vector<std::int64_t> seqs;
  for (int i = 0; i < 40; ++i) seqs.push_back(add("m" + std::to_string(i), "create_order", "pending"));
  const std::int64_t left = add("left", "create_order", "pending");
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(outbox_mark_inflight(locked, seqs));  // more than one statement's worth
    ASSERT_TRUE(outbox_mark_inflight(locked, std::span<const std::int64_t>{}));
  }
  for (const std::int64_t seq : seqs) EXPECT_EQ(outbox_status_of(*store, seq).value(), "inflight");
  EXPECT_EQ(outbox_status_of(*store, left).value(), "pending");
}

TEST_F(OutboxQueriesTest, TillSalesPendingCountsSalesOnlyBeforeTheGivenItem) {
  add("open", "open_till", "pending");
  add("sale", "create_order", "inflight");
  const std::int64_t close = add("close", "close_till", "pending");
  const std::int64_t late = add("late", "cash_movement", "pending");
  add("done", "create_order", "acked");
  add("dead", "create_order", "dead");

  EXPECT_TRUE(outbox_till_sales_pending(*store, "T1", -1).value());
  EXPECT_TRUE(outbox_till_sales_pending(*store, "T1", close).value());  // "sale" is before the close
  EXPECT_FALSE(outbox_till_sales_pending(*store, "T2", -1).value());
  ASSERT_TRUE(outbox_mark_dead(*store, 2, "x"));
  EXPECT_FALSE(outbox_till_sales_pending(*store, "T1", close).value());  // openings and closings never count
  EXPECT_FALSE(outbox_till_sales_pending(*store, "T1", late).value());   // the item itself does not count
  EXPECT_TRUE(outbox_till_sales_pending(*store, "T1", -1).value());
}

TEST_F(OutboxQueriesTest, OpenCountsByTypeFollowEachItemAsItMoves) {
  add("a", "open_till", "acked");
  const std::int64_t sale = add("b", "create_order", "pending");
  add("c", "create_order", "pending", "T2");
  const std::int64_t sent = add("d", "create_order", "inflight");
  add("e", "void_order", "dead", std::nullopt);
  add("f", "", "pending");  // a type of no name is a type like any other
  add("g", "cash_movement", "discarded");
  add("h", "void_order", "pending");

  using Counts = std::vector<OpenTypeCount>;
  EXPECT_EQ(outbox_open_counts_by_type(*store).value(), (Counts{{"dead", "void_order", 1},
                                                                {"inflight", "create_order", 1},
                                                                {"pending", "", 1},
                                                                {"pending", "create_order", 2},
                                                                {"pending", "void_order", 1}}));

  ASSERT_TRUE(outbox_mark_dead(*store, sale, "refused"));
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(put_outbox_status(locked.conn(), sent, "acked"));
  }
  EXPECT_EQ(outbox_open_counts_by_type(*store).value(), (Counts{{"dead", "create_order", 1},
                                                                {"dead", "void_order", 1},
                                                                {"pending", "", 1},
                                                                {"pending", "create_order", 1},
                                                                {"pending", "void_order", 1}}));
  // The lists by type agree with the counts.
  const std::vector<std::string> types = {"create_order", "void_order"};
  EXPECT_EQ(ids(outbox_list_open_of_types(*store, types).value()), (std::vector<std::string>{"b", "c", "e", "h"}));
  const std::string_view pending_types[] = {"create_order", "void_order"};
  auto locked = store->store_lock();
  using TypedPayloads = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(outbox_pending_payloads_of_types(locked, pending_types).value(),
            (TypedPayloads{{"create_order", "{}"}, {"void_order", "{}"}}));  // "c" and "h": no dead ones
}

TEST_F(OutboxQueriesTest, OpenCountsByTypeOfAnEmptyOrAllDoneQueue) {
  EXPECT_TRUE(outbox_open_counts_by_type(*store).value().empty());
  add("a", "create_order", "acked");
  add("b", "create_order", "discarded");
  EXPECT_TRUE(outbox_open_counts_by_type(*store).value().empty());
}

TEST_F(OutboxQueriesTest, NoTypesTouchesNothingAndFailuresEndTheList) {
  for (int i = 0; i < 20; ++i) add("x" + std::to_string(i), "create_order", "pending");
  store->arm_fault(StoreFaultMode::interrupt, 0);
  EXPECT_TRUE(outbox_list_open_of_types(*store, {}).value().empty());
  EXPECT_FALSE(store->fault_hook().fired);  // no lock was taken
  auto failed = outbox_list_open(*store);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().display().starts_with("internal: db: ")) << failed.error().display();
}

TEST_F(OutboxQueriesTest, AnUnreadableRowFailsTheWholeList) {
  add("a", "create_order", "pending");
  add("b", "create_order", "pending");
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET next_attempt_at='soon' WHERE id='b'"));
  }
  EXPECT_FALSE(outbox_list_pending(*store));
}

}  // namespace
}  // namespace velto::store
