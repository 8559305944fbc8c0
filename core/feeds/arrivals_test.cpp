/*
 * Checks the arrivals list against rows placed on the edges of one business day, the conversion of
 * a single booking, and the no-show's effect on the floor plan and the outbox. The list test mixes
 * stored statuses with queued commands, so a booking's place in the result shows which of the two
 * won. The no-show tests compare the stored floor text and the outbox after success, repetition,
 * injected faults and a killed process.
 */
#include "core/feeds/arrivals.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/feeds/feeds_test_fixture.h"
#include "core/store/outbox_queries.h"
#include "core/tables/floor_plan.h"
#include "testing/kill_child.h"

namespace velto::feeds {
namespace {

// The number is padded to twelve digits, so the text has the 36 characters of a UUID and the
// buffer has room for it: 7 ends in 000000000007.
std::string booking_id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "b00c0000-0000-4000-8000-%012d", n);
  return text;
}

// The table id is in upper case on purpose, so a test can see the view lower it. The hold starts
// with the booking.
std::string booking_row(std::string_view id, std::string_view starts_at, std::string_view ends_at,
                        std::string_view status = "confirmed") {
  return R"({"branch_id":")" + std::string(test::kBranch) + R"(","created_at":"2026-02-20T10:00:00Z","ends_at":")" +
         std::string(ends_at) + R"(","guest_name":"Hana","guest_phone":"+20100","held_from":")" +
         std::string(starts_at) + R"(","id":")" + std::string(id) +
         R"(","locale":"ar","needs_table":true,"notes":null,"party_size":4,"phone_verified":false,"source":"web",)"
         R"("starts_at":")" +
         std::string(starts_at) + R"(","status":")" + std::string(status) +
         R"(","table_ids":["7A000000-0000-4000-8000-000000000001"],"table_labels":["T1"],)"
         R"("updated_at":"2026-02-20T10:00:00Z"})";
}

std::string no_show_payload(std::string_view id) { return R"({"booking_id":")" + std::string(id) + R"("})"; }
std::string seat_payload(std::string_view id) { return R"({"booking_id":")" + std::string(id) + R"(","request":{}})"; }

class Arrivals : public test::FeedsFixture {
 protected:
  Arrivals() {
    // The business day D = 2026-03-01 at +02:00 runs 2026-02-28T22:00Z to 2026-03-01T22:00Z.
    clock.set_wall(DateTime::parse_rfc3339("2026-03-01T12:00:00Z")->unix_nanos());
    EXPECT_TRUE(store->kv_set("branch_tz", "Africa/Johannesburg"));
  }

  // One "id status" text per arrival, so a single comparison covers membership, status and order.
  // A failed read is recorded as a test failure and gives an empty list.
  std::vector<std::string> listed() {
    auto list = read_booking_arrivals(*store, session);
    EXPECT_TRUE(list) << list.error().display();
    std::vector<std::string> out;
    if (list) {
      for (const BookingView& b : *list) out.push_back(b.id + " " + b.status);
    }
    return out;
  }
};

TEST_F(Arrivals, TheBranchDayTheQueuedCommandsAndTheOrderByInstant) {
  sign_in();
  // Bookings 1 to 4 sit around the day's two edges. 1 runs 30 minutes past the start and is kept;
  // 2 ends exactly at the start, 3 begins exactly at the end and 4 begins after it, so all three
  // are dropped.
  put_row("booking", "01", booking_row(booking_id(1), "2026-02-28T21:00:00Z", "2026-02-28T22:30:00Z"));
  put_row("booking", "02", booking_row(booking_id(2), "2026-02-28T21:00:00Z", "2026-02-28T22:00:00Z"));
  put_row("booking", "03", booking_row(booking_id(3), "2026-03-01T22:00:00Z", "2026-03-01T23:00:00Z"));
  put_row("booking", "04", booking_row(booking_id(4), "2026-03-01T22:30:00Z", "2026-03-01T23:30:00Z"));
  // 5 and 6 sort one way as text and the other as time: "18:00:00Z" comes before "19:00:00+02:00",
  // yet the latter is 17:00Z and must be listed first.
  put_row("booking", "05", booking_row(booking_id(5), "2026-03-01T18:00:00Z", "2026-03-01T19:00:00Z"));
  put_row("booking", "06", booking_row(booking_id(6), "2026-03-01T19:00:00+02:00", "2026-03-01T20:00:00+02:00"));
  put_row("booking", "07", booking_row(booking_id(7), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z"));
  put_row("booking", "08", booking_row(booking_id(8), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z"));
  // Already a no-show in the synced row and with nothing queued, so it is dropped by its stored
  // status.
  put_row("booking", "09", booking_row(booking_id(9), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z", "no_show"));
  put_row("booking", "10", booking_row(booking_id(10), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z"));
  put_row("booking", "11", booking_row(booking_id(11), "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z", "cancelled"));
  // Lacks required keys, so it does not read as a booking and is skipped without failing the list.
  put_row("booking", "12", R"({"id":")" + booking_id(12) + R"(","status":"confirmed"})");
  // 7: seated then marked a no-show; 8: the reverse; 10: a no-show acknowledged or dead is not applied.
  queue("s7", "seat_booking", seat_payload(booking_id(7)));
  queue("n7", "no_show_booking", no_show_payload(booking_id(7)));
  queue("n8", "no_show_booking", no_show_payload(booking_id(8)), "inflight");
  queue("s8", "seat_booking", seat_payload(booking_id(8)));
  queue("n10a", "no_show_booking", no_show_payload(booking_id(10)), "acked");
  queue("n10d", "no_show_booking", no_show_payload(booking_id(10)), "dead");
  // An open ticket for booking 11 seats it; the request names it in upper case.
  std::string upper = booking_id(11);
  // toupper is defined only for values an unsigned char can hold, hence the inner cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  queue("o11", "open_ticket",
        R"({"request":{"booking_id":")" + upper + R"(","branch_id":")" + std::string(test::kBranch) +
            R"(","items":[]},"ticket_id":"f0000000-0000-4000-8000-000000000001"})");

  // 8, 10 and 11 all start at 10:00Z and stay in row order, since the sort is stable. 7 is missing
  // because its no-show was queued after its seating.
  EXPECT_EQ(listed(), (std::vector<std::string>{
                          booking_id(1) + " confirmed", booking_id(8) + " seated", booking_id(10) + " confirmed",
                          booking_id(11) + " seated", booking_id(6) + " confirmed",  // 17:00Z
                          booking_id(5) + " confirmed",                               // 18:00Z
                      }));
  auto list = read_booking_arrivals(*store, session);
  ASSERT_TRUE(list);
  // The last arrival is booking 5, the latest to start; its "Z" comes out as "+00:00".
  const BookingView& at_six = list->back();
  EXPECT_EQ(at_six.starts_at, "2026-03-01T18:00:00+00:00");
  EXPECT_EQ(at_six.table_ids, std::vector<std::string>{"7a000000-0000-4000-8000-000000000001"});
  EXPECT_EQ(at_six.notes, std::nullopt);
}

// The half second written as ".5" comes out as ".500", and each time keeps its own offset although
// the two differ within one booking.
TEST(ArrivalView, TimesKeepTheirOffsetAndIdsAreLowerCase) {
  auto booking = json::from_json<api::BookingView>(
      booking_row("B00C0000-0000-4000-8000-0000000000AB", "2026-03-01T20:00:00.5+02:00", "2026-03-01T21:00:00Z"));
  ASSERT_TRUE(booking) << booking.error().display();
  const BookingView view = arrival_view(std::move(*booking));
  EXPECT_EQ(view.id, "b00c0000-0000-4000-8000-0000000000ab");
  EXPECT_EQ(view.starts_at, "2026-03-01T20:00:00.500+02:00");
  EXPECT_EQ(view.ends_at, "2026-03-01T21:00:00+00:00");
  // party_size must be a 32-bit whole number; a required key may not be null.
  for (std::string_view bad : {R"("party_size":4,)", R"("guest_phone":"+20100",)"}) {
    // The row is built afresh for each case, so only one key is wrong at a time.
    std::string row = booking_row(booking_id(1), "2026-03-01T20:00:00Z", "2026-03-01T21:00:00Z");
    // The replacement keeps the trailing comma of the text it replaces, so the row is still valid
    // JSON and the refusal comes from the value: 4.0 is refused although it equals 4.
    const std::string swap = bad.starts_with("\"party") ? R"("party_size":4.0,)" : R"("guest_phone":null,)";
    row.replace(row.find(bad), bad.size(), swap);
    EXPECT_FALSE(json::from_json<api::BookingView>(row)) << row;
  }
}

class NoShow : public test::FeedsFixture {
 protected:
  tables::FloorActor actor{"dev-a", "2026-03-01T12:00:00Z", std::string("u1"), 0};
  std::string booking = booking_id(3);

  // Caches one free table whose next booking is the one under test, so the booking's id can be
  // searched for in the stored floor text.
  void seed_floor() {
    tables::TableWire t;
    t.id = "T1";
    t.label = "T1";
    t.status = "free";
    t.next_booking = tables::BookingHintWire{booking, "confirmed", "Hana", 4, "", "", ""};
    ASSERT_TRUE(store->kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{t})));
  }
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(*store).value(); }
};

TEST_F(NoShow, DropsTheBookingFromTheFloorAndQueuesOneItemOnce) {
  seed_floor();
  ASSERT_TRUE(no_show_booking(*store, actor, booking));
  const std::string floor = kv("floor:tables");
  EXPECT_EQ(floor.find(booking), std::string::npos);
  // The second call also succeeds; it leaves the floor text unchanged and finds the item already
  // queued.
  ASSERT_TRUE(no_show_booking(*store, actor, booking));
  EXPECT_EQ(kv("floor:tables"), floor);
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "booking-no-show:" + booking);
  EXPECT_EQ(items[0].idempotency_key, "booking-no-show:" + booking);
  EXPECT_EQ(items[0].op_type, "no_show_booking");
  EXPECT_EQ(items[0].payload, R"({"booking_id":")" + booking + R"("})");
}

// The floor change and the queued item are one transaction: failed at any statement, or killed
// before its commit, neither is there; killed after it, both are.
TEST_F(NoShow, FailedOrKilledAtAnyPointChangesBothOrNeither) {
  seed_floor();
  const std::string before = kv("floor:tables");
  // The budget grows by one each round, moving the interruption further into the call until one
  // round gets through. Every earlier round must leave the floor and the outbox as they were, so
  // the next starts from the same state.
  for (std::uint32_t budget = 0;; ++budget) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    store->arm_fault(store::StoreFaultMode::interrupt, 0, budget);
    auto r = no_show_booking(*store, actor, booking);
    // Reopened before anything is compared, so the checks see what the database holds and not what
    // the interrupted store had in memory.
    reopen();
    if (r) break;
    ASSERT_EQ(kv("floor:tables"), before);
    ASSERT_TRUE(outbox().empty());
    // Ends the test if no budget is ever enough, which would otherwise loop forever.
    ASSERT_LT(budget, 10000u);
  }
  EXPECT_NE(kv("floor:tables"), before);
  EXPECT_EQ(outbox().size(), 1u);

  // True kills the child before the commit, false after it.
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside" : "after");
    {
      auto locked = store->store_lock();
      // The item left by the round before has the same key, so without this the call would find it
      // and add nothing, and the outbox count would prove nothing.
      ASSERT_TRUE(locked.conn().exec("DELETE FROM outbox"));
    }
    ASSERT_TRUE(store->kv_set("floor:tables", before));
    // This process lets go of its store before the child opens the same database.
    store.reset();
    std::shared_ptr<store::Store> own;
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&]() -> sqlite3* {
          auto opened = schema::open_store(path, clock);
          if (!opened) return nullptr;
          // Held outside the lambda because the raw handle returned next belongs to this store,
          // and the second lambda runs the no-show on it.
          own = *opened;
          return own->store_lock().conn().raw();
        },
        "outbox", inside, [&] { return no_show_booking(*own, actor, booking).has_value(); }));
    reopen();
    // Compares two truths: the floor must be unchanged when killed inside the transaction and
    // changed when killed after it. The outbox count below must agree, 0 or 1.
    EXPECT_EQ(kv("floor:tables") == before, inside);
    EXPECT_EQ(outbox().size(), inside ? 0u : 1u);
  }
}

}  // namespace
}  // namespace velto::feeds
