/*
 * Builds the arrivals list by laying the commands still waiting in the outbox over the synced
 * booking rows, and queues the no-show that such a list then reflects. The synced row itself is
 * never rewritten here: a status change shows because each read replays the queue. Rows are first
 * cut to the business day, then given their queued status, and only then filtered by status and
 * sorted.
 */
#include "core/feeds/arrivals.h"

#include <algorithm>
#include <utility>

#include "api/models/floor_commands.h"
#include "base/time/zone.h"
#include "core/feeds/feed_common.h"
#include "core/print/time_format.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/tables/floor_plan.h"
#include "rules/business_date.h"

namespace velto::feeds {

namespace {

constexpr std::string_view kBookingType = store::row::booking;
constexpr std::string_view kNoShowKeyPrefix = "booking-no-show:";

// The start is kept as an instant beside the view because the view holds it only as text, which
// cannot be ordered across offsets.
struct Kept {
  DateTime starts_at;
  BookingView view;
};

// The booking id a queued item acts on and the status it sets; none for any other item.
std::optional<std::pair<std::string, std::string_view>> queued_status(const store::OutboxEntry& entry) {
  // A payload that does not decode, or a ticket opened without a booking, gives none, so one bad
  // item is passed over and does not fail the list.
  if (entry.op_type == store::op::open_ticket) {
    auto command = api::decode_ticket_op_payload(entry.payload);
    if (!command || !command->request.booking_id.has_value()) return std::nullopt;
    // The parsed id is printed again in lower case, the form the view ids have; the other two
    // commands hand on the id as their payload spells it.
    return std::pair(command->request.booking_id.value().to_string(), std::string_view("seated"));
  }
  if (entry.op_type == store::op::seat_booking) {
    auto command = api::decode_booking_op_payload(entry.payload);
    if (!command) return std::nullopt;
    return std::pair(std::move(command->booking_id), std::string_view("seated"));
  }
  if (entry.op_type == store::op::no_show_booking) {
    auto command = api::parse_booking_command(entry.payload);
    if (!command) return std::nullopt;
    return std::pair(std::move(command->booking_id), std::string_view("no_show"));
  }
  return std::nullopt;
}

}  // namespace

BookingView arrival_view(api::BookingView booking) {
  BookingView view;
  view.id = booking.id.to_string();
  view.status = std::move(booking.status);
  view.party_size = booking.party_size;
  view.starts_at = view_time(booking.starts_at);
  view.ends_at = view_time(booking.ends_at);
  view.held_from = view_time(booking.held_from);
  view.guest_name = std::move(booking.guest_name);
  view.guest_phone = std::move(booking.guest_phone);
  view.notes = std::move(booking.notes);
  view.table_ids.reserve(booking.table_ids.size());
  for (const Uuid& id : booking.table_ids) view.table_ids.push_back(id.to_string());
  view.table_labels = std::move(booking.table_labels);
  view.needs_table = booking.needs_table;
  view.source = std::move(booking.source);
  return view;
}

Result<std::vector<BookingView>> read_booking_arrivals(store::Store& store, const session::SessionSlot& session) {
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  const TimeZone zone = print::branch_tz(store);
  const DateTime now = DateTime::from_unix_nanos(store.clock().now_unix_nanos());
  const rules::BusinessDayBounds day = rules::business_day_bounds(zone, rules::local_date_in(zone, now));

  std::vector<Kept> kept;
  for (const json::Value& row : store::sync_rows_read_type(store, *branch, kBookingType)) {
    auto booking = json::from_value<api::BookingView>(row);
    if (!booking) continue;
    // Both comparisons are strict, so touching the day is not enough: for a day starting at
    // 22:00Z, a booking from 21:00Z to 22:00Z is out and one ending at 22:30Z is in.
    if (!(booking->starts_at < day.end && day.start < booking->ends_at)) continue;
    // Copied out before the booking is moved into its view.
    const DateTime starts_at = booking->starts_at;
    kept.push_back(Kept{starts_at, arrival_view(std::move(*booking))});
  }

  auto pending = store::outbox_list_pending(store);
  if (!pending) return fail(std::move(pending.error()));
  for (const store::OutboxEntry& entry : *pending) {
    auto change = queued_status(entry);
    if (!change) continue;
    // A queued command for a booking outside the day finds no view and is ignored.
    auto it = std::ranges::find(kept, change->first, [](const Kept& k) -> const std::string& { return k.view.id; });
    if (it != kept.end()) it->view.status = std::string(change->second);
  }

  // This must follow the queue: a row synced as "cancelled" but seated by a queued ticket belongs
  // in the list, and a "confirmed" one with a queued no-show does not.
  std::erase_if(kept, [](const Kept& k) { return k.view.status != "confirmed" && k.view.status != "seated"; });
  // By instant: the same wall-clock text in two offsets is not the same time.
  std::ranges::stable_sort(kept, {}, [](const Kept& k) { return std::pair(k.starts_at.unix_seconds, k.starts_at.nanos); });
  std::vector<BookingView> out;
  out.reserve(kept.size());
  for (Kept& k : kept) out.push_back(std::move(k.view));
  return out;
}

Result<void> no_show_booking(store::Store& store, const tables::FloorActor& actor, std::string_view booking_id) {
  // The key depends on the booking id alone, so repeating the no-show gives the same key.
  const std::string key = std::string(kNoShowKeyPrefix) + std::string(booking_id);
  const std::string payload = json::to_json(api::NoShowBookingCommand{std::string(booking_id)});
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    // An error returned from either step leaves the lambda as a failure, which undoes the floor
    // change along with the queued item.
    if (auto r = tables::set_cached_booking_status(locked, booking_id, "no_show"); !r) return r;
    auto queued = tables::queue_floor_op(locked, actor, store::op::no_show_booking, key, payload, views);
    if (!queued) return fail(std::move(queued.error()));
    return {};
  });
}

}  // namespace velto::feeds
