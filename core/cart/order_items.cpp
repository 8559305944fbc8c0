/*
 * Turns cart line views into the items of an order request, one per line and in cart order.
 * order_items_from_cart_lines walks the lines once, and the helpers above it parse ids, narrow
 * 64-bit numbers and copy optional texts for plain and combo lines alike. Ids and numbers fail
 * differently: an id that does not parse drops its entry or leaves a field unset, while a number
 * that does not fit ends the whole conversion with an error and no items.
 */
#include "core/cart/order_items.h"

#include <optional>
#include <string_view>

#include "api/models/field_writers.h"
#include "base/uuid.h"

namespace velto::cart {
namespace {

std::optional<Uuid> uuid_in(std::string_view text) {
  auto id = Uuid::parse(text);
  return id ? std::optional<Uuid>(*id) : std::nullopt;
}

// Wraps the narrowed number so that it counts as present: 0 gives a Maybe holding 0, not an empty
// one.
Result<json::Maybe<std::int32_t>> narrow32(std::int64_t v, std::string_view field) {
  auto n = api::to_minor32(v, field);
  if (!n) return fail(std::move(n.error()));
  return json::Maybe<std::int32_t>(*n);
}

// Keeps an absent text apart from an empty one: no text gives an empty Maybe, while "" gives a
// Maybe holding "".
json::Maybe<std::string> text_member(const std::optional<std::string>& text) {
  return text ? json::Maybe<std::string>(*text) : json::Maybe<std::string>();
}

Result<std::vector<api::AddonInput>> addon_inputs(std::span<const CartAddonView> addons) {
  std::vector<api::AddonInput> out;
  for (const CartAddonView& a : addons) {
    const std::optional<Uuid> id = uuid_in(a.addon_item_id);
    // The id is looked at before the numbers, so an add-on dropped here cannot fail the cart with
    // a quantity that is too large.
    if (!id) continue;
    auto qty = api::to_minor32(a.qty, "quantity");
    if (!qty) return fail(std::move(qty.error()));
    auto price = narrow32(a.price_modifier_minor, "unit_price");
    if (!price) return fail(std::move(price.error()));
    out.push_back(api::AddonInput{*id, *qty, *price});
  }
  return out;
}

std::vector<Uuid> optional_ids(std::span<const CartOptionalView> optionals) {
  std::vector<Uuid> out;
  for (const CartOptionalView& o : optionals) {
    if (auto id = uuid_in(o.optional_field_id)) out.push_back(*id);
  }
  return out;
}

}  // namespace

Result<std::vector<api::OrderItemInput>> order_items_from_cart_lines(std::span<const CartLineView> lines) {
  std::vector<api::OrderItemInput> items;
  items.reserve(lines.size());
  for (const CartLineView& line : lines) {
    api::OrderItemInput item;
    if (auto id = uuid_in(line.item_id)) item.menu_item_id = *id;
    auto qty = api::to_minor32(line.qty, "quantity");
    if (!qty) return fail(std::move(qty.error()));
    item.quantity = *qty;
    auto price = narrow32(line.unit_price_minor, "unit_price");
    if (!price) return fail(std::move(price.error()));
    item.unit_price = *price;
    // Every kind but "combo" takes this branch. For a combo the line's own size, add-ons and
    // optionals are not read; those of its parts are.
    if (line.kind != "combo") {
      item.size_label = text_member(line.size_label);
      auto addons = addon_inputs(line.addons);
      if (!addons) return fail(std::move(addons.error()));
      item.addons = std::move(*addons);
      item.optional_field_ids = optional_ids(line.optionals);
    } else {
      api::ComboInput combo;
      for (const CartPartView& part : line.parts) {
        const std::optional<Uuid> slot = uuid_in(part.slot_id);
        const std::optional<Uuid> part_item = uuid_in(part.item_id);
        if (!slot || !part_item) continue;
        api::ComboPickInput pick;
        pick.slot_id = *slot;
        pick.menu_item_id = *part_item;
        pick.size_label = text_member(part.size_label);
        auto share = narrow32(part.share_minor, "share");
        auto surcharge = narrow32(part.surcharge_minor, "surcharge");
        auto pick_qty = api::to_minor32(part.qty, "quantity");
        auto addons = addon_inputs(part.addons);
        // The order of these checks decides which error is answered: with share and quantity both
        // too large, the error names "share".
        if (!share) return fail(std::move(share.error()));
        if (!surcharge) return fail(std::move(surcharge.error()));
        if (!pick_qty) return fail(std::move(pick_qty.error()));
        if (!addons) return fail(std::move(addons.error()));
        pick.share = *share;
        pick.surcharge = *surcharge;
        pick.quantity = *pick_qty;
        pick.addons = std::move(*addons);
        pick.optional_field_ids = optional_ids(part.optionals);
        pick.notes = text_member(part.notes);
        combo.picks.push_back(std::move(pick));
      }
      // Set even when every part was skipped, so the line still goes out as a combo, with no
      // picks.
      item.combo = std::move(combo);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace velto::cart
