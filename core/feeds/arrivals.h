// Today's arrivals: the branch's synced bookings whose booked span overlaps the business day, in
// "confirmed" or "seated" state as the commands queued here leave them, and the booking no-show.
//
// read_booking_arrivals:
// 1. the branch (feed_branch_id);
// 2. the business day in the branch's zone (print::branch_tz) at the store clock's now, without the
//    server skew: [start, end) of rules::business_day_bounds;
// 3. rows of type "booking" read as api::BookingView (others skipped), kept when starts_at < end
//    and ends_at > start, as arrival views;
// 4. the pending and inflight items in outbox order: "open_ticket" whose request names a booking
//    (lower-case id) and "seat_booking" set "seated", "no_show_booking" sets "no_show" (the first
//    view whose id equals the item's id byte for byte; later items override); a failed outbox read
//    is returned;
// 5. only "confirmed" and "seated" are kept, ordered by the instant of starts_at (texts in
//    different offsets order by time), stable.
//
// no_show_booking: in ONE store transaction, the booking dropped from the cached floor plan
// (tables::set_cached_booking_status "no_show") and one "no_show_booking" item queued under
// "booking-no-show:<id>" (client id and idempotency key) with {"booking_id":id}; a failure of
// either changes neither. A second no-show of the same booking while the first is queued finds
// the item and adds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/bookings.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::feeds {

// One arrival, in the bridge's field order. Times keep the booking's offset ("+00:00" for zero);
// ids are lower-case hyphenated.
struct BookingView {
  std::string id;
  std::string status;
  std::int32_t party_size = 0;
  std::string starts_at;
  std::string ends_at;
  std::string held_from;
  std::string guest_name;
  std::string guest_phone;
  std::optional<std::string> notes;
  std::vector<std::string> table_ids;
  std::vector<std::string> table_labels;
  bool needs_table = false;
  std::string source;

  bool operator==(const BookingView&) const = default;
};

BookingView arrival_view(api::BookingView booking);

Result<std::vector<BookingView>> read_booking_arrivals(store::Store& store, const session::SessionSlot& session);

Result<void> no_show_booking(store::Store& store, const tables::FloorActor& actor, std::string_view booking_id);

}  // namespace velto::feeds
