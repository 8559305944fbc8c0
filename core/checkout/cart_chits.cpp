/*
 * Turns cart lines into kitchen chits along one main path: a cart line becomes printable lines,
 * these fill a slip record together with the notes, time and staff name, and the record is
 * rendered both as grouped text lines and as raster bytes. Rendering reads the record, so the
 * record is moved into the result last. A single line's chit also loads the menu, which feeds both
 * the recipe and the choice of station. The flat chits skip the cart notes, the menu and the
 * rendering, and carry the printable fields straight over.
 */
#include "core/checkout/cart_chits.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_meta.h"
#include "core/cart/kitchen_notes.h"
#include "core/checkout/combo_receipt_line.h"
#include "core/feeds/station_routing.h"
#include "core/print/text_draw.h"
#include "core/print/time_format.h"
#include "core/recipe/recipe_for_selection.h"
#include "core/session/device_config.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

using print::ChitTexts;
using print::KitchenSlip;
using print::KitchenSlipItem;

bool blank(std::string_view text) { return rules::trim_white_space(text).empty(); }

// What every chit of the cart shares: the language, the time it is printed and who is signed in.
struct ChitContext {
  std::string language;
  std::string printed_at;
  std::optional<std::string> staff_name;
};

ChitContext chit_context(const ChitSources& sources) {
  ChitContext out;
  out.language = sources.language;
  // The instant is converted to the branch's zone before formatting, so 13:05 UTC in a UTC+2
  // branch prints as 03:05 PM in English.
  out.printed_at =
      print::format_time_in_tz(print::branch_tz(sources.store), sources.now.to_rfc3339(), "%I:%M %p", out.language);
  // Trimming serves the blank test alone; a name that passes keeps its own spaces. Without a
  // session, or with a blank name, the chit has no staff name.
  if (sources.session && !blank(sources.session->display_name)) out.staff_name = sources.session->display_name;
  return out;
}

// Maps an absent table id to the empty context, the same one an empty string selects. The view
// points into the caller's string, so that string must outlive it.
std::string_view context_id(const std::optional<std::string>& table_id) {
  return table_id ? std::string_view(*table_id) : std::string_view{};
}

// The initialisers name their fields, so a StoredAddon field that is not listed here keeps its
// default. A field added to that struct has to be copied here to reach the chit.
cart::StoredAddon stored_addon(const cart::CartAddonView& a) {
  return {
      .addon_item_id = a.addon_item_id, .name = a.name, .price_modifier_minor = a.price_modifier_minor, .qty = a.qty};
}

cart::StoredOptional stored_optional(const cart::CartOptionalView& o) {
  return {.optional_field_id = o.optional_field_id, .name = o.name, .price_minor = o.price_minor};
}

// Converts a vector element by element in the same order. To appears in no parameter, so it cannot
// be deduced and callers must spell out the types.
template <class From, class To, class F>
std::vector<To> map_all(const std::vector<From>& from, F f) {
  std::vector<To> out;
  out.reserve(from.size());
  for (const From& x : from) out.push_back(f(x));
  return out;
}

// Rebuilds a cart line in the form combo_receipt_line takes, so a cart chit goes through the same
// line splitting as an order line. Addons and optionals are converted at two levels, the line's
// own and those of its picks.
PrintableOrderLine order_line_of(const cart::CartLineView& line) {
  PrintableOrderLine out;
  out.name = line.name;
  out.addons = map_all<cart::CartAddonView, cart::StoredAddon>(line.addons, stored_addon);
  out.optionals = map_all<cart::CartOptionalView, cart::StoredOptional>(line.optionals, stored_optional);
  out.notes = line.notes;
  // The kitchen note travels apart from the customer-side `notes` field, so neither overwrites the
  // other.
  out.extra_notes = line.kitchen_note;
  out.size_label = line.size_label;
  out.quantity = line.qty;
  out.kind = line.kind;
  // Picks keep the order of the parts. build_line_chit relies on this when it matches recipes to
  // printed lines by index.
  for (const cart::CartPartView& p : line.parts) {
    out.picks.push_back(cart::StoredPick{
        .slot_id = p.slot_id,
        .slot_name = p.slot_name,
        .item_id = p.item_id,
        .name = p.name,
        .size_label = p.size_label,
        .qty = p.qty,
        .unit_price_minor = p.unit_price_minor,
        .share_minor = p.share_minor,
        .surcharge_minor = p.surcharge_minor,
        .addons = map_all<cart::CartAddonView, cart::StoredAddon>(p.addons, stored_addon),
        .optionals = map_all<cart::CartOptionalView, cart::StoredOptional>(p.optionals, stored_optional),
        .notes = p.notes,
    });
  }
  return out;
}

// The cart's note and kitchen note of a context, in one read.
struct CartNotes {
  std::optional<std::string> note;
  std::optional<std::string> kitchen_note;
};

// Either failed load fails the whole call, so a caller gets both notes or an error. A note that
// was read but is not set is an empty optional and no failure.
Result<CartNotes> cart_notes(store::Store& store, std::string_view table_id) {
  return cart::read_cart(store, [&](const cart::CartConn& db) -> Result<CartNotes> {
    auto note = cart::load_cart_note(db, table_id);
    if (!note) return fail(note.error());
    auto kitchen = cart::load_cart_kitchen_note(db, table_id);
    if (!kitchen) return fail(kitchen.error());
    return CartNotes{std::move(*note), std::move(*kitchen)};
  });
}

Result<std::vector<cart::CartLineView>> cart_lines(store::Store& store, std::string_view table_id) {
  return cart::read_cart(store, [&](const cart::CartConn& db) { return cart::cart_lines_with_notes(db, table_id); });
}

// Recipe lines and steps of one dish of the menu; nothing when the menu has no item of that id.
std::pair<std::vector<std::string>, std::vector<std::string>> recipe_chit_lines(
    const menu::SharedMenu* menu, std::string_view item_id, const std::optional<std::string>& size_label,
    const std::vector<cart::CartAddonView>& addons, const std::vector<cart::CartOptionalView>& optionals) {
  // A missing menu or dish yields two empty lists instead of an error, so the chit still prints,
  // just without recipe text.
  if (menu == nullptr) return {};
  const auto item = std::find_if(menu->items.begin(), menu->items.end(),
                                 [&](const menu::MenuItemView& i) { return i.id == item_id; });
  if (item == menu->items.end()) return {};
  std::vector<rules::AddonSelection> selections;
  // Addons pass on their quantity, while optionals are passed by id alone.
  for (const cart::CartAddonView& a : addons) selections.push_back({a.addon_item_id, a.qty});
  std::vector<std::string> optional_ids;
  for (const cart::CartOptionalView& o : optionals) optional_ids.push_back(o.optional_field_id);
  std::vector<std::string> recipe;
  // Without a computed recipe the recipe list stays empty, but the steps below are still added,
  // since they come from the menu item itself.
  if (auto lines = recipe::recipe_for_selection(*menu, item_id, size_label, selections, optional_ids)) {
    for (const recipe::ComputedRecipeLineView& l : *lines)
      recipe.push_back(print::recipe_line_text(l.quantity, l.unit, l.name));
  }
  std::vector<std::string> steps;
  for (const menu::RecipeStepView& step : item->recipe_steps) {
    std::string text(rules::trim_white_space(step.name));
    // A name "Steep " with the note " 3 min " gives "Steep", a dash and "3 min". A blank note adds
    // no dash.
    if (step.note && !blank(*step.note)) text += " \u2014 " + std::string(rules::trim_white_space(*step.note));
    steps.push_back(std::move(text));
  }
  return {std::move(recipe), std::move(steps)};
}

// Builds one line's chit in a fixed order: fill the record, add recipes if asked, choose the
// printer, then render. The printer has to be known before the bytes are made, because its brand
// decides their encoding.
Result<print::CartLineChit> build_line_chit(const ChitSources& sources, const cart::CartLineView& line,
                                            const std::optional<std::string>& table_id,
                                            const std::optional<std::string>& table_label,
                                            const std::optional<std::string>& ticket_ref, std::string service_mode,
                                            std::uint32_t columns, print::PrinterBrand brand, bool recipe_flag) {
  const ChitContext context = chit_context(sources);
  auto notes = cart_notes(sources.store, context_id(table_id));
  if (!notes) return fail(notes.error());
  KitchenSlip record{.table_label = table_label,
                     .ticket_ref = ticket_ref,
                     .printed_at = context.printed_at,
                     .staff_name = context.staff_name,
                     .notes = print::chit_notes(notes->note, notes->kitchen_note),
                     .items = printable_lines(line, context.language),
                     .service_mode = std::move(service_mode)};
  ChitTexts texts = print::chit_texts(context.language);
  // The menu (catalog items, recipes) once for the recipe and the routing; none when it cannot be read.
  auto menu = menu::load_menu_items(sources.menu, sources.language, sources.menu_sources);
  const menu::SharedMenu* shared = menu && *menu ? menu->get() : nullptr;
  if (recipe_flag) {
    // The heading is replaced before rendering, so the text lines and the bytes both show it.
    texts.heading = text::catalog_lookup(context.language, "kitchen.recipe_heading");
    if (line.kind == "combo") {
      // Pick i belongs to printed line i. Checking both sizes keeps the index in range if the
      // counts differ: with three parts and two printed lines, the loop stops after two.
      for (std::size_t i = 0; i < line.parts.size() && i < record.items.size(); ++i) {
        const cart::CartPartView& pick = line.parts[i];
        std::tie(record.items[i].recipe, record.items[i].steps) =
            recipe_chit_lines(shared, pick.item_id, pick.size_label, pick.addons, pick.optionals);
      }
    } else if (!record.items.empty()) {
      // A line that is not a combo has one dish, so its recipe goes on the first printed line.
      std::tie(record.items[0].recipe, record.items[0].steps) =
          recipe_chit_lines(shared, line.item_id, line.size_label, line.addons, line.optionals);
    }
  }
  // The chit goes to one printer, so a line with parts is routed by its first part. With picks A
  // and B, A's item and category decide the station for both.
  const std::string item_id = line.parts.empty() ? line.item_id : line.parts.front().item_id;
  std::optional<std::string> category_id;
  if (shared != nullptr) {
    const auto item = std::find_if(shared->items.begin(), shared->items.end(),
                                   [&](const menu::MenuItemView& i) { return i.id == item_id; });
    // The category stays unset when the menu or the item is missing, and routing then has just the
    // item id to go by.
    if (item != shared->items.end()) category_id = item->category_id;
  }
  // Without a session or a branch there are no routes to look up, so the target is resolved
  // against empty lists.
  const std::optional<std::string> branch = sources.session ? sources.session->branch_id : std::nullopt;
  print::ChitPrinterTarget target =
      branch ? feeds::route_chit_target(item_id, category_id, feeds::branch_routes(sources.store, *branch),
                                        feeds::branch_stations(sources.store, *branch))
             : feeds::route_chit_target(item_id, category_id, {}, {});
  // A routed printer's brand wins over the caller's `brand`, which applies when the target names
  // none. A named brand other than "star" is encoded as epson.
  const print::PrinterBrand family =
      !target.printer_brand
          ? brand
          : (*target.printer_brand == "star" ? print::PrinterBrand::star : print::PrinterBrand::epson);
  print::CartLineChit out;
  // `columns` shapes these text lines alone; the bytes take their width from the terminal's paper.
  out.lines = print::group_chit_lines(record, texts, columns);
  out.bytes = chit_bytes(sources.store, record, texts, family);
  // The record may be moved from only now, after both renderings have read it.
  out.kitchen_slip = std::move(record);
  out.target = std::move(target);
  return out;
}

}  // namespace

std::vector<KitchenSlipItem> printable_lines(const cart::CartLineView& line, std::string_view language) {
  return combo_receipt_line(order_line_of(line), language);
}

// The device config is loaded on each call, so the width and the cut come from the same current
// settings.
std::string chit_bytes(store::Store& store, const KitchenSlip& chit, const ChitTexts& texts,
                       print::PrinterBrand brand) {
  const session::DeviceConfig config = session::device_config_load(store);
  const print::Paper paper = print::printer_paper(config.printer_transport, config.printer_paper_dots);
  return print::encode_raster(print::layout_kitchen_chit(chit, texts, paper.width), brand, paper.cut);
}

// Both cart reads come before any rendering, so a failed read returns its error without a partial
// chit.
Result<print::CartKitchenChit> cart_kitchen_chit(const ChitSources& sources, const std::optional<std::string>& table_id,
                                                 const std::optional<std::string>& table_label,
                                                 const std::optional<std::string>& ticket_ref, bool dine_in,
                                                 std::uint32_t columns, print::PrinterBrand brand) {
  auto lines = cart_lines(sources.store, context_id(table_id));
  if (!lines) return fail(lines.error());
  const ChitContext context = chit_context(sources);
  auto notes = cart_notes(sources.store, context_id(table_id));
  if (!notes) return fail(notes.error());
  KitchenSlip record{.table_label = table_label,
                     .ticket_ref = ticket_ref,
                     .printed_at = context.printed_at,
                     .staff_name = context.staff_name,
                     .notes = print::chit_notes(notes->note, notes->kitchen_note),
                     .service_mode = dine_in ? "dine_in" : "takeaway"};
  // printable_lines returns a temporary that lives until the inner loop ends, so its items can be
  // moved out. A combo may add several items, and cart order is kept.
  for (const cart::CartLineView& line : *lines)
    for (KitchenSlipItem& item : printable_lines(line, context.language)) record.items.push_back(std::move(item));
  const ChitTexts texts = print::chit_texts(context.language);
  print::CartKitchenChit out;
  out.lines = print::group_chit_lines(record, texts, columns);
  // The whole cart is not routed to a station, so the caller's brand is used as given.
  out.bytes = chit_bytes(sources.store, record, texts, brand);
  out.kitchen_slip = std::move(record);
  // chit_notes has already used the kitchen note above, so it can now be moved out and returned on
  // its own as well.
  out.kitchen_note = std::move(notes->kitchen_note);
  return out;
}

Result<print::CartLineChit> cart_line_chit(const ChitSources& sources, const std::optional<std::string>& table_id,
                                           std::string_view line_key, const std::optional<std::string>& table_label,
                                           const std::optional<std::string>& ticket_ref, bool dine_in,
                                           std::uint32_t columns, print::PrinterBrand brand, bool recipe) {
  auto lines = cart_lines(sources.store, context_id(table_id));
  if (!lines) return fail(lines.error());
  // Keys are compared in cart order, so the first match wins if two lines share one.
  const auto found =
      std::find_if(lines->begin(), lines->end(), [&](const cart::CartLineView& l) { return l.key == line_key; });
  if (found == lines->end()) return fail(VeltoError::validation("line_key", "cart line not found"));
  return build_line_chit(sources, *found, table_id, table_label, ticket_ref, dine_in ? "dine_in" : "takeaway", columns,
                         brand, recipe);
}

std::vector<print::KitchenChit> kitchen_chits_for_line(const ChitSources& sources, const cart::CartLineView& line,
                                                       const std::optional<std::string>& table_label,
                                                       const std::optional<std::string>& ticket_ref) {
  const ChitContext context = chit_context(sources);
  // No dine-in flag reaches this call, so the mode is inferred. Without a label or reference it
  // stays unset and is not assumed to be "takeaway".
  const std::optional<std::string> service_mode =
      table_label || ticket_ref ? std::optional<std::string>("dine_in") : std::nullopt;
  std::vector<print::KitchenChit> out;
  for (KitchenSlipItem& item : printable_lines(line, context.language)) {
    // Fields of the printed item are moved, as each item is used once. The label, reference, time
    // and staff name are copied, because the next chit needs them too.
    out.push_back(print::KitchenChit{.name = std::move(item.name),
                                     .qty = item.qty,
                                     .size_label = std::move(item.size_label),
                                     .modifiers = std::move(item.modifiers),
                                     .note = std::move(item.note),
                                     .table_label = table_label,
                                     .ticket_ref = ticket_ref,
                                     .printed_at = context.printed_at,
                                     .staff_name = context.staff_name,
                                     .combo_label = std::move(item.combo_label),
                                     .service_mode = service_mode});
  }
  return out;
}

}  // namespace velto::checkout
