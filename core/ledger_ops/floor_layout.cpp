/*
 * Joins three cached lists into one layout: sections are sorted and moved over, and each active
 * table is paired with its held order and flattened into a view. All three reads are checked
 * before anything is built, so a failure returns no half-filled layout.
 */
#include "core/ledger_ops/floor_layout.h"

#include <algorithm>
#include <utility>

#include "core/tables/floor_plan.h"
#include "core/cart/held_orders.h"
#include "core/text/list_orderings.h"

namespace velto::ledger_ops {
namespace {

// The result points into `held`, so the mirror must outlive its use; null means that no order
// matches.
const cart::HeldWire* held_order_on(const std::vector<cart::HeldWire>& held, const std::string& table_id) {
  for (const cart::HeldWire& h : held) {
    if ((h.status == "held" || h.status == "resumed") && h.table_id == table_id) return &h;
  }
  return nullptr;
}

FloorTableStateView table_state(const tables::TableWire& t, const cart::HeldWire* held,
                                std::string_view lan_device_id) {
  FloorTableStateView v;
// The member list lives in one macro shared with the view's declaration, so a place field added
// there is copied here too.
#define VELTO_COPY_PLACE(type, member) v.member = t.member;
  VELTO_FLOOR_TABLE_PLACE(VELTO_COPY_PLACE)
#undef VELTO_COPY_PLACE
  if (held) {
    v.held_order_id = held->id;
    v.held_order_name = held->name;
    v.started_at = held->created_at;
    // On terminal D1, an order resumed by D2 is elsewhere and one resumed by D1 is not; one merely
    // "held" never is.
    v.held_elsewhere = held->status == "resumed" && held->claimed_by_device != lan_device_id;
  } else {
    v.started_at = t.seated_at;
  }
  if (const auto& b = t.next_booking) {
    v.booking_id = b->booking_id;
    v.booking_guest_name = b->guest_name;
    v.booking_party_size = b->party_size;
    v.booking_starts_at = b->starts_at;
    v.booking_held_from = b->held_from;
    v.booking_status = b->status;
  }
  if (t.status == "seated") {
    v.seated_at = t.seated_at;
    // A seated table with a stored party size of 0 shows no size, not zero guests.
    if (t.party_size && *t.party_size > 0) v.party_size = t.party_size;
  }
  return v;
}

}  // namespace

Result<FloorLayoutView> floor_layout_view(store::Store& store, std::string_view lan_device_id) {
  auto sections = tables::load_floor_sections(store);
  if (!sections) return fail(std::move(sections.error()));
  auto held = cart::load_held_mirror(store);
  if (!held) return fail(std::move(held.error()));
  auto floor_tables = tables::load_floor_tables(store);
  if (!floor_tables) return fail(std::move(floor_tables.error()));

  FloorLayoutView layout;
  text::sort_floor_sections(*sections);
  layout.sections.reserve(sections->size());
  for (tables::SectionWire& s : *sections) {
    layout.sections.push_back({std::move(s.id), std::move(s.name), s.ordering, s.canvas_w, s.canvas_h});
  }
  for (const tables::TableWire& t : *floor_tables) {
    if (!t.is_active) continue;
    layout.tables.push_back(table_state(t, held_order_on(*held, t.id), lan_device_id));
  }
  return layout;
}

std::int64_t seated_table_count(const FloorLayoutView& layout) {
  return std::ranges::count_if(layout.tables, [](const FloorTableStateView& t) { return t.status == "seated"; });
}

}  // namespace velto::ledger_ops
