// Marking walk-in cart lines as staff drinks, through the staff area's gate and the cart's one
// transaction.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/staff_drinks.h"
#include "core/staff/staff_drink_record.h"
#include "core/staff/staff_test_fixture.h"
#include "testing/kill_child.h"

namespace velto::staff {
namespace {

using cart::test::line_of;

// Keeps the walk-in cart's line key in `key`, which mark() reads instead of taking a line. A test
// that stores other lines must set `key` again, or mark() goes on addressing the latte from SetUp.
class StaffMarksTest : public test::StaffFixture {
 protected:
  std::string key;  // the walk-in latte's key

  void SetUp() override { key = put_lines({latte()})[0]; }

  static cart::StoredLine latte(std::int64_t qty = 1) {
    auto l = line_of("latte", 3000, qty);
    l.name = "Latte";
    l.size_label = "M";
    return l;
  }
  // Replaces the stored cart lines and returns their keys in the order given, so index i of the
  // result belongs to lines[i].
  std::vector<std::string> put_lines(const std::vector<cart::StoredLine>& lines, std::string_view table = "") {
    auto locked = store->store_lock();
    EXPECT_TRUE(cart::store_cart_lines(cart::cart_conn(locked), table, lines));
    return cart::cart_line_keys(lines);
  }
  std::vector<cart::StoredLine> lines() { return cart::load_cart_lines(*store, "").value(); }
  Result<std::vector<cart::CartLineView>> mark(std::string_view note = "Ali",
                                               std::optional<api::ApprovalView> approval = std::nullopt,
                                               std::optional<std::string> table = std::nullopt) {
    return mark_staff_drink(staff(), table, key, note, approval);
  }
  std::int64_t spent() { return count("SELECT COUNT(*) FROM kv WHERE k LIKE 'approval_used:%'"); }
};

TEST_F(StaffMarksTest, TheRecordsOfAMarkByteForByte) {
  // The blanks around the note survive, and a missing approval is written as null instead of being
  // left out.
  EXPECT_EQ(json::to_json(cart::StoredStaffMark{"m-1", " Ali ", std::nullopt, 0}),
            R"({"id":"m-1","note":" Ali ","approval":null,"free_per_unit_minor":0})");
  // Reading takes the fields in any order, skips the unknown "other", and fills the absent
  // approval and amount with null and 0.
  EXPECT_EQ(json::from_json<cart::StoredStaffMark>(R"({"note":"Ali","id":"m-1","other":[1]})").value(),
            (cart::StoredStaffMark{"m-1", "Ali", std::nullopt, 0}));
  // These three are refused: a record without its id, a repeated id, and an amount with a
  // fraction.
  EXPECT_FALSE(json::from_json<cart::StoredStaffMark>(R"({"note":"Ali"})"));
  EXPECT_FALSE(json::from_json<cart::StoredStaffMark>(R"({"id":"a","id":"b","note":"Ali"})"));
  EXPECT_FALSE(json::from_json<cart::StoredStaffMark>(R"({"id":"a","note":"Ali","free_per_unit_minor":12.5})"));
  const Uuid id = Uuid::parse("d0000000-0000-4000-8000-00000000000a").value();
  EXPECT_EQ(json::to_json(api::StaffDrinkLine{.id = id, .note = "Ali"}),
            R"({"id":"d0000000-0000-4000-8000-00000000000a","note":"Ali"})");
  // The second record has a well-formed id and note, so its amount alone makes the read fail:
  // 3000000000 is above 2,147,483,647, the signed 32-bit maximum.
  EXPECT_FALSE(json::from_json<api::StaffDrinkLine>(R"({"id":"not a uuid","note":"Ali"})"));
  EXPECT_FALSE(json::from_json<api::StaffDrinkLine>(
      R"({"comp_minor":3000000000,"id":"d0000000-0000-4000-8000-00000000000a","note":"Ali"})"));
}

// Nine units are already on the day's ledger and the line asks for three more, yet the mark goes
// through: an allowance that is used up does not stop marking.
TEST_F(StaffMarksTest, AMarkNeitherCountsQuantityNorRefusesAnAllowanceUsedUp) {
  key = put_lines({latte(3)})[0];
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_staff_drinks(id, branch_id, business_date, quantity, recorded_at, raw, origin, "
        "local_updated_at) VALUES ('d1','B1','2026-12-18',9,'','{}','server',0)"));
  }
  const auto views = mark("  Ali ").value();
  ASSERT_EQ(views.size(), 1u);
  const auto mark1 = lines()[0].staff_drink.value();
  EXPECT_EQ(mark1.note, "  Ali ");
  EXPECT_EQ(mark1.approval, std::nullopt);
  // 36 is the length of a UUID in text: 32 hex digits and 4 hyphens.
  EXPECT_EQ(mark1.id.size(), 36u);
  EXPECT_GT(mark1.free_per_unit_minor, 0);  // the re-pricing after the mark gave it its cover
  // The returned view carries the key of the line as stored with its mark. The second mark below
  // addresses the line by that key.
  EXPECT_EQ(views[0].key, cart::cart_line_key(lines()[0]));

  // Marking it again keeps its id and replaces the note.
  key = views[0].key;
  ASSERT_TRUE(mark("Mona"));
  EXPECT_EQ(lines()[0].staff_drink->id, mark1.id);
  EXPECT_EQ(lines()[0].staff_drink->note, "Mona");
}

// The cases also fix the order of the checks, since several break more than one rule. The first
// has neither a grant nor a real line, yet the table is what it is refused for; the fifth has an
// unlisted item and a blank note, and the item wins.
TEST_F(StaffMarksTest, RefusalsLeaveTheCartAsItWas) {
  auto combo = latte();
  // An empty combo is enough to make the line count as part of one.
  combo.combo = cart::StoredCombo{};
  auto other = latte(2);
  auto mocha = latte();
  mocha.item_id = "mocha";
  // Keys by position: 0 the plain latte, 1 the combo, 2 the double latte, 3 the mocha.
  const auto keys = put_lines({latte(), combo, other, mocha});
  struct Case {
    const char* name;
    // `held` lists the capabilities granted outright; `error` is compared as a prefix of the
    // displayed error.
    std::vector<std::string> held;
    std::optional<std::string> table;
    std::string line, note, error;
  } cases[] = {
      {"a table's bill, before the policy", {}, "T1", "no such line", "Ali",
       "invalid: table: A table's bill can't carry a staff drink. Ring it as a counter sale."},
      {"denied", {}, std::nullopt, keys[0], "Ali", "forbidden: staff_drink/"},
      {"gone", {"orders.staff_drink.record"}, std::nullopt, "no such line", "Ali",
       "invalid: line: that line is no longer in the cart"},
      {"combo", {"orders.staff_drink.record"}, std::nullopt, keys[1], "Ali",
       "invalid: : A staff drink can't be part of a combo."},
      {"not on the list, blank note", {"orders.staff_drink.record"}, std::nullopt, keys[3], "",
       "invalid: item: This item is not on the staff pool list"},
      {"blank note", {"orders.staff_drink.record"}, std::nullopt, keys[0], " \t",
       "invalid: note: Write who the drink is for before recording it"},
  };
  // Taken once, before the first case, so a change left behind by one refusal also shows in the
  // cases after it.
  const auto before = cart_entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grants(c.held, {});
    const auto r = mark_staff_drink(staff(), c.table, c.line, c.note, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().display().starts_with(c.error)) << r.error().display();
    EXPECT_EQ(cart_entries(), before);
  }
}

TEST_F(StaffMarksTest, ANeededApprovalIsCarriedAndSpentOnTheMark) {
  // The first list of grants() holds what is allowed outright, the second what needs a manager's
  // approval.
  grants({}, {"orders.staff_drink.record"});
  const auto other = issued("orders.void", "apr-void");
  // An approval issued for another capability does not open this one.
  EXPECT_TRUE(mark("Ali", other).error().display().starts_with("forbidden: approval/"));
  const auto right = issued("orders.staff_drink.record");
  ASSERT_TRUE(mark("Ali", right));
  const auto m = lines()[0].staff_drink.value();
  EXPECT_EQ(m.approval, right);
  // The spent approval is stored with the mark's id as its user. Marking a line again keeps that
  // id, so the approval still fits there.
  EXPECT_EQ(text("SELECT v FROM kv WHERE k='approval_used:apr-1'"), "staff_drink:" + m.id);
  // The same approval marks the same line again, but no other line.
  key = cart::cart_line_key(lines()[0]);
  ASSERT_TRUE(mark("Mona", right));
  auto second = latte();
  second.size_label = "L";
  // The first line is stored back with its mark, and size L makes the second a different line, so
  // the refusal below comes from reusing the approval on it.
  key = put_lines({lines()[0], second})[1];
  EXPECT_TRUE(mark("Ali", right).error().display().starts_with("forbidden: approval/"));
}

TEST_F(StaffMarksTest, EditingTheNoteAndTheSummary) {
  auto plain = latte();
  plain.size_label = "L";
  auto marked = latte(2);
  // Two lattes at 3000 with 1200 free on each: the cover is 2 x 1200 = 2400 and 2 x 1800 = 3600
  // stays to pay.
  marked.staff_drink = cart::StoredStaffMark{"m1", "Ali", std::nullopt, 1200};
  const auto keys = put_lines({plain, marked});
  EXPECT_EQ(cart::edit_staff_drink_note(staff().cart, "", keys[1], " ").error().display(),
            "invalid: note: Write who the drink is for before recording it");
  const auto before = cart_entries();
  ASSERT_TRUE(cart::edit_staff_drink_note(staff().cart, "", keys[0], "Mona"));  // not marked: nothing changes
  EXPECT_EQ(cart_entries(), before);
  ASSERT_TRUE(cart::edit_staff_drink_note(staff().cart, "", keys[1], "Mona"));
  // Only the note changes; the id and the free amount per unit stay.
  EXPECT_EQ(lines()[1].staff_drink, (cart::StoredStaffMark{"m1", "Mona", std::nullopt, 1200}));

  // The unmarked line adds nothing to the units or to either amount.
  EXPECT_EQ(cart::cart_staff_summary(*store, ""), (cart::CartStaffSummary{2, 2400, 3600}));
  // The cover stops at the price: 4000 free on a 3000 latte counts as 3000, so two give 6000 and
  // leave 0 to pay.
  marked.staff_drink->free_per_unit_minor = 4000;
  put_lines({marked});
  EXPECT_EQ(cart::cart_staff_summary(*store, ""), (cart::CartStaffSummary{2, 6000, 0}));
  put_lines({plain});
  // A cart with no marked line gives no summary at all, not one full of zeros.
  EXPECT_EQ(cart::cart_staff_summary(*store, ""), std::nullopt);
}

// A fault at any acquisition or step leaves the cart line's mark and the spent approval both there
// or neither.
TEST_F(StaffMarksTest, AFaultAnywhereLeavesTheWholeMarkOrNone) {
  grants({}, {"orders.staff_drink.record"});
  bool done = false;
  int n = 0;
  // Each countdown is tried with budgets 0, 1, 2, 4 and so on until the fault no longer fires or a
  // mark is in place. The step from 0 to 1 is written out because doubling 0 would stay at 0.
  for (std::uint32_t countdown = 0; !done && countdown < 60; ++countdown) {
    for (std::uint32_t budget = 0; !done; budget = budget == 0 ? 1 : budget * 2) {
      SCOPED_TRACE("countdown " + std::to_string(countdown) + " budget " + std::to_string(budget));
      // A fresh approval id for each attempt keeps one attempt from leaning on an approval used by
      // an earlier one.
      const auto given = issued("orders.staff_drink.record", "apr-" + std::to_string(++n));
      store->arm_fault(store::StoreFaultMode::interrupt, countdown, budget);
      const auto r = mark("Ali", given);
      // Read before reopen(), which puts another store in place of the one holding the hook. The
      // checks after it then see what was really saved.
      const bool fired = store->fault_hook().fired;
      reopen();
      const bool marked = lines()[0].staff_drink.has_value();
      // The mark's commit is the last write that matters: the re-pricing after it may fail alone.
      EXPECT_EQ(marked, spent() == 1);
      if (r) {
        EXPECT_TRUE(marked);
        done = true;
      }
      // A mark can be in place although the call failed. The loops must end then too, as the next
      // attempt would start from a marked line.
      if (marked) done = true;
      if (!fired) break;
    }
  }
  // Fails when all 60 countdowns pass without a mark.
  EXPECT_TRUE(done);
}

TEST_F(StaffMarksTest, AProcessKilledMidMarkLeavesTheWholeMarkOrNone) {
  grants({}, {"orders.staff_drink.record"});
  const auto given = issued("orders.staff_drink.record");
  auto run_child_and_kill = [&](bool inside) {
    store.reset();  // the child holds the store
    // The child opens the store itself, because an SQLite connection must not be carried across a
    // fork. The first function hands over the raw connection, the second does the mark and tells
    // whether it succeeded.
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          reopen();
          return store->store_lock().conn().raw();
        },
        "", inside, [&] { return static_cast<bool>(mark("Ali", given)); }));
    reopen();
  };
  run_child_and_kill(true);
  EXPECT_EQ(std::tuple(lines()[0].staff_drink.has_value(), spent()), std::tuple(false, 0));
  // The same approval serves again, since the first round left it unspent.
  run_child_and_kill(false);
  EXPECT_EQ(std::tuple(lines()[0].staff_drink.has_value(), spent()), std::tuple(true, 1));
}

// Appenders and takers of the notices racing: every notice is handed out exactly once.
TEST_F(StaffMarksTest, RacingNoticesAreEachTakenOnce) {
  constexpr int kWriters = 3;
  constexpr int kEach = 20;
  std::vector<std::thread> threads;
  std::mutex taken_mutex;
  std::vector<std::string> taken;
  std::atomic<int> writers_done{0};
  const cart::CartEnv cart_env = env();
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        // Writer and counter make each name different, from W0-0 to W2-19, so a notice taken twice
        // shows up as a repeated text.
        const std::vector<cart::DroppedStaffMark> dropped = {
            {"W" + std::to_string(w) + "-" + std::to_string(i), cart::StaffDropReason::table}};
        ASSERT_TRUE(cart::change_cart(cart_env.lock, cart_env.store, [&](const cart::CartConn& db) {
          return cart::note_dropped_staff_marks(db, dropped, "en");
        }));
      }
      ++writers_done;
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      while (true) {
        // Read before the take, not after it. Writers count themselves done after their last
        // append, so a take that starts with all of them done sees whatever is left; checking
        // afterwards could miss notices added between the take and the check.
        const bool last = writers_done.load() == kWriters;
        auto got = cart::take_staff_drink_notices(cart_env, "");
        // Guards the shared vector alone; the take above runs outside it so that the two takers
        // really race.
        std::lock_guard held(taken_mutex);
        taken.insert(taken.end(), got.begin(), got.end());
        if (last) break;
      }
    });
  }
  for (auto& t : threads) t.join();
  const std::set<std::string> distinct(taken.begin(), taken.end());
  // 3 x 20 = 60 notices in total show that none was lost, and as many distinct texts show that
  // none came twice.
  EXPECT_EQ(taken.size(), std::size_t{kWriters * kEach});
  EXPECT_EQ(distinct.size(), taken.size());
}

}  // namespace
}  // namespace velto::staff
