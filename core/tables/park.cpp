#include "core/tables/park.h"

#include "core/tables/floor_plan.h"
#include "rules/text.h"

namespace velto::tables {

Result<UpsertedHeldOrder> upsert_held_order(const store::StoreLock& locked, HeldOrderInput input) {
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  UpsertedHeldOrder out;
  std::optional<std::string> label;
  if (input.table_id) {
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    const TableWire* table = find_table(*tables, *input.table_id);
    if (table && !cart::held_order_for_table(*held, *input.table_id, input.id)) {
      label = table->label;
    } else {
      input.table_id.reset();
      out.table_not_kept = true;
    }
  }

  cart::HeldWire* entry = cart::held_entry(*held, input.id);
  if (entry) {
    if (auto refusal = cart::held_order_edit_refusal(*entry, input.device_id);
        refusal && !(entry->status == "resumed" && !entry->claimed_by_device)) {
      return fail(std::move(*refusal));
    }
    entry->name = std::move(input.name);
    entry->cart = std::move(input.cart);
    entry->table_id = std::move(input.table_id);
    entry->table_label = std::move(label);
    entry->status = "held";
    entry->claimed_by_device.reset();
    entry->device_id = std::move(input.device_id);
    cart::mark_held_changed(*entry, input.stamp);
  } else {
    cart::HeldWire& added = held->emplace_back();
    added.id = std::move(input.id);
    added.branch_id = std::move(input.branch_id);
    added.table_id = std::move(input.table_id);
    added.table_label = std::move(label);
    added.name = std::move(input.name);
    added.cart = std::move(input.cart);
    added.status = "held";
    added.device_id = std::move(input.device_id);
    added.revision = 1;
    added.created_at = input.stamp;
    added.updated_at = input.stamp;
    entry = &added;
  }
  out.held = *entry;
  if (out.held.table_id) {
    if (auto r = set_cached_table_status(locked, *out.held.table_id, "seated", input.stamp); !r)
      return fail(std::move(r.error()));
  }
  if (auto saved = cart::save_held_mirror(cart::cart_conn(locked), *held); !saved) return fail(std::move(saved.error()));
  return out;
}

Result<void> set_held_order_creator(const store::StoreLock& locked, std::string_view id, std::string_view user_id,
                                    std::string_view user_name) {
  if (user_id.empty()) return {};
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  cart::HeldWire* entry = cart::held_entry(*held, id);
  if (!entry || entry->created_by) return {};
  entry->created_by = std::string(user_id);
  entry->created_by_name =
      rules::trim_white_space(user_name).empty() ? std::nullopt : std::optional<std::string>(user_name);
  return cart::save_held_mirror(cart::cart_conn(locked), *held);
}

}  // namespace velto::tables
