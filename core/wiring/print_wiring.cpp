#include "core/wiring/print_wiring.h"

#include <algorithm>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_meta.h"
#include "core/cart/kitchen_notes.h"
#include "core/checkout/combo_receipt_line.h"
#include "core/core.h"
#include "core/menu/shared_menu.h"
#include "core/print/receipt_layout.h"
#include "core/print/text_draw.h"
#include "core/print/stamp_format.h"
#include "core/print/time_format.h"
#include "core/recipe/recipe_for_selection.h"
#include "core/session/branch_settings.h"
#include "core/session/device_config.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/kitchen_stations.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "core/till_ops/till_report_layout.h"
#include "core/wiring/menu_wiring.h"
#include "rules/text.h"

namespace velto {

namespace {

using print::ChitTexts;
using print::KitchenSlip;
using print::KitchenSlipItem;

bool blank(std::string_view text) { return rules::trim_white_space(text).empty(); }

print::Paper paper_of(const session::DeviceConfig& config) {
  return print::printer_paper(config.printer_transport, config.printer_paper_dots);
}

// What every chit of the cart shares: the language, the time it is printed and who is signed in.
struct ChitContext {
  std::string language;
  std::string printed_at;
  std::optional<std::string> staff_name;
};

ChitContext chit_context(Core& core) {
  ChitContext out;
  out.language = core.current_locale();
  out.printed_at = print::format_time_in_tz(print::branch_tz(core.store()), core.now_with_clock_skew().to_rfc3339(),
                                            "%I:%M %p", out.language);
  if (auto session = core.session_snapshot(); session && !blank(session->display_name))
    out.staff_name = session->display_name;
  return out;
}

std::string_view context_id(const std::optional<std::string>& table_id) {
  return table_id ? std::string_view(*table_id) : std::string_view{};
}

cart::StoredAddon stored_addon(const cart::CartAddonView& a) {
  return {.addon_item_id = a.addon_item_id, .name = a.name, .price_modifier_minor = a.price_modifier_minor, .qty = a.qty};
}

cart::StoredOptional stored_optional(const cart::CartOptionalView& o) {
  return {.optional_field_id = o.optional_field_id, .name = o.name, .price_minor = o.price_minor};
}

template <class From, class To, class F>
std::vector<To> map_all(const std::vector<From>& from, F f) {
  std::vector<To> out;
  out.reserve(from.size());
  for (const From& x : from) out.push_back(f(x));
  return out;
}

checkout::PrintableOrderLine order_line_of(const cart::CartLineView& line) {
  checkout::PrintableOrderLine out;
  out.name = line.name;
  out.addons = map_all<cart::CartAddonView, cart::StoredAddon>(line.addons, stored_addon);
  out.optionals = map_all<cart::CartOptionalView, cart::StoredOptional>(line.optionals, stored_optional);
  out.notes = line.notes;
  out.extra_notes = line.kitchen_note;
  out.size_label = line.size_label;
  out.quantity = line.qty;
  out.kind = line.kind;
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

ChitTexts chit_texts_in(std::string_view language) {
  auto t = [language](std::string_view key) { return text::catalog_lookup(language, key); };
  return ChitTexts{.heading = t("kitchen.chit_heading"),
                   .table = t("kitchen.chit_table"),
                   .note = t("kitchen.chit_note"),
                   .recipe = t("kitchen.recipe"),
                   .steps = t("kitchen.steps"),
                   .pickup = t("charge.pickup"),
                   .dine_in = t("charge.dine_in"),
                   .right_to_left = text::is_arabic_locale(language)};
}

// The cart's note and kitchen note of a context, in one read.
struct CartNotes {
  std::optional<std::string> note;
  std::optional<std::string> kitchen_note;
};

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

// The branch settings' value of `key` when the row has it; else the parsed kv entry (null when
// neither gives a value).
struct Source {
  std::optional<json::Value> value;
  bool from_cache = false;
};

Source branch_source(Core& core, std::string_view settings_key, std::string_view cache_key) {
  const auto branch = core.session_branch_id();
  if (!branch) return {};
  if (auto row = session::branch_settings_row(core.store(), *branch)) {
    if (const json::Value* v = row->find(settings_key)) {
      if (v->is_null()) return {};
      return {*v, false};
    }
  }
  const auto text = core.store().kv_get(cache_key);
  if (!text || !*text) return {};
  auto parsed = json::parse(**text);
  if (!parsed) return {};
  return {std::move(*parsed), true};
}

std::vector<feeds::KdsStationView> branch_stations(Core& core) {
  const Source source = branch_source(core, "kitchen_stations", tables::kKitchenStationsCache);
  if (!source.value) return {};
  auto list = tables::read_kitchen_station_list(*source.value);
  if (!list && source.from_cache) {
    // An older cache held the list as the first element of an array.
    if (const json::Array* a = source.value->as_array(); a != nullptr && !a->empty())
      list = tables::read_kitchen_station_list((*a)[0]);
  }
  if (!list) return {};
  std::vector<feeds::KdsStationView> out;
  out.reserve(list->size());
  for (const api::KitchenStation& s : *list) out.push_back(feeds::kitchen_station_view(s));
  return out;
}

api::StationRoutes branch_routes(Core& core) {
  const Source source = branch_source(core, "kitchen_routes", "cache:kitchen_routes");
  if (!source.value) return {};
  auto routes = feeds::decode_station_routes(*source.value);
  return routes ? std::move(*routes) : api::StationRoutes{};
}

// Recipe lines and steps of one dish of the menu; nothing when the menu has no item of that id.
std::pair<std::vector<std::string>, std::vector<std::string>> recipe_chit_lines(
    const menu::SharedMenu* menu, std::string_view item_id, const std::optional<std::string>& size_label,
    const std::vector<cart::CartAddonView>& addons, const std::vector<cart::CartOptionalView>& optionals) {
  if (menu == nullptr) return {};
  const auto item = std::find_if(menu->items.begin(), menu->items.end(),
                                 [&](const menu::MenuItemView& i) { return i.id == item_id; });
  if (item == menu->items.end()) return {};
  std::vector<rules::AddonSelection> selections;
  for (const cart::CartAddonView& a : addons) selections.push_back({a.addon_item_id, a.qty});
  std::vector<std::string> optional_ids;
  for (const cart::CartOptionalView& o : optionals) optional_ids.push_back(o.optional_field_id);
  std::vector<std::string> recipe;
  if (auto lines = recipe::recipe_for_selection(*menu, item_id, size_label, selections, optional_ids)) {
    for (const recipe::ComputedRecipeLineView& l : *lines) recipe.push_back(print::recipe_line_text(l.quantity, l.unit, l.name));
  }
  std::vector<std::string> steps;
  for (const menu::RecipeStepView& step : item->recipe_steps) {
    std::string text(rules::trim_white_space(step.name));
    if (step.note && !blank(*step.note)) text += " \u2014 " + std::string(rules::trim_white_space(*step.note));
    steps.push_back(std::move(text));
  }
  return {std::move(recipe), std::move(steps)};
}

Result<print::CartLineChit> build_line_chit(Core& core, const cart::CartLineView& line,
                                            const std::optional<std::string>& table_id,
                                            const std::optional<std::string>& table_label,
                                            const std::optional<std::string>& ticket_ref, std::string service_mode,
                                            std::uint32_t columns, print::PrinterBrand brand, bool recipe_flag) {
  const ChitContext context = chit_context(core);
  auto notes = cart_notes(core.store(), context_id(table_id));
  if (!notes) return fail(notes.error());
  KitchenSlip record{.table_label = table_label,
                     .ticket_ref = ticket_ref,
                     .printed_at = context.printed_at,
                     .staff_name = context.staff_name,
                     .notes = print::chit_notes(notes->note, notes->kitchen_note),
                     .items = printable_lines(line, context.language),
                     .service_mode = std::move(service_mode)};
  ChitTexts texts = chit_texts_in(context.language);
  // The menu (catalog items, recipes) once for the recipe and the routing; none when it cannot be read.
  auto menu = load_menu_items(core);
  const menu::SharedMenu* shared = menu && *menu ? menu->get() : nullptr;
  if (recipe_flag) {
    texts.heading = text::catalog_lookup(context.language, "kitchen.recipe_heading");
    if (line.kind == "combo") {
      for (std::size_t i = 0; i < line.parts.size() && i < record.items.size(); ++i) {
        const cart::CartPartView& pick = line.parts[i];
        std::tie(record.items[i].recipe, record.items[i].steps) =
            recipe_chit_lines(shared, pick.item_id, pick.size_label, pick.addons, pick.optionals);
      }
    } else if (!record.items.empty()) {
      std::tie(record.items[0].recipe, record.items[0].steps) =
          recipe_chit_lines(shared, line.item_id, line.size_label, line.addons, line.optionals);
    }
  }
  const std::string item_id = line.parts.empty() ? line.item_id : line.parts.front().item_id;
  std::optional<std::string> category_id;
  if (shared != nullptr) {
    const auto item = std::find_if(shared->items.begin(), shared->items.end(),
                                   [&](const menu::MenuItemView& i) { return i.id == item_id; });
    if (item != shared->items.end()) category_id = item->category_id;
  }
  print::ChitPrinterTarget target = route_chit_target(item_id, category_id, branch_routes(core), branch_stations(core));
  const print::PrinterBrand family =
      !target.printer_brand ? brand
                            : (*target.printer_brand == "star" ? print::PrinterBrand::star : print::PrinterBrand::epson);
  print::CartLineChit out;
  out.lines = print::group_chit_lines(record, texts, columns);
  out.bytes = render_chit_bytes(core, record, texts, family);
  out.kitchen_slip = std::move(record);
  out.target = std::move(target);
  return out;
}

Result<print::CartLineChit> line_chit(Core& core, const std::optional<std::string>& table_id, std::string_view line_key,
                                      const std::optional<std::string>& table_label,
                                      const std::optional<std::string>& ticket_ref, bool dine_in,
                                      std::uint32_t columns, print::PrinterBrand brand, bool recipe_flag) {
  auto lines = cart_lines(core.store(), context_id(table_id));
  if (!lines) return fail(lines.error());
  const auto found =
      std::find_if(lines->begin(), lines->end(), [&](const cart::CartLineView& l) { return l.key == line_key; });
  if (found == lines->end()) return fail(VeltoError::validation("line_key", "cart line not found"));
  return build_line_chit(core, *found, table_id, table_label, ticket_ref, dine_in ? "dine_in" : "takeaway", columns,
                         brand, recipe_flag);
}

}  // namespace

Result<std::pair<std::string, std::optional<std::string>>> session_org_branch(const Core& core) {
  const auto session = core.session_snapshot();
  if (!session) return fail(VeltoError::unauthenticated("not signed in"));
  if (!session->org_id) return fail(VeltoError::validation("org_id", "session has no org"));
  return std::pair{*session->org_id, session->branch_id};
}

std::string format_stamp(Core& core, std::string_view stamp) {
  const std::string language = core.current_locale();
  const DateTime now = core.now_with_clock_skew();
  const TimeZone zone = print::branch_tz(core.store());
  const auto at = DateTime::parse_rfc3339(stamp);
  if (!at) return std::string(stamp);
  return print::format_stamp_local(zone.local_of(*at), zone.local_of(now), language);
}

print::DatePickerChromeView date_picker_chrome(Core& core) {
  const TimeZone zone = print::branch_tz(core.store());
  const DateTime now = core.now_with_clock_skew();
  return print::date_picker_chrome_at(zone, now, core.current_locale());
}

std::string receipt_footer(Core& core) {
  if (const auto stored = core.store().kv_get("org_receipt_footer"); stored && *stored) {
    const std::string_view text = rules::trim_white_space(**stored);
    if (!text.empty()) return std::string(text);
  }
  return text::catalog_lookup(core.current_locale(), "receipt.thank_you");
}

std::string render_receipt_bytes(Core& core, const api::ReceiptView& receipt, std::string_view shop_name,
                                 std::string_view currency, print::PrinterBrand brand) {
  const TimeZone zone = print::branch_tz(core.store());
  const std::string language = core.current_locale();
  const session::DeviceConfig config = session::device_config_load(core.store());
  print::ReceiptLabels labels = print::receipt_labels(language, receipt.tax_rate, zone);
  labels.shop_name = std::string(shop_name);
  labels.currency = std::string(currency);
  labels.footer = receipt_footer(core);
  labels.show_stub = !config.hide_receipt_stub;
  labels.show_promotion = !config.hide_receipt_get_velto;
  std::optional<sqlite::Bytes> logo;
  if (auto blob = core.store().blob_get("org_logo_png"); blob && *blob) logo = std::move(**blob);
  const print::Paper paper = paper_of(config);
  std::optional<std::span<const std::uint8_t>> logo_bytes;
  if (logo) logo_bytes = std::span<const std::uint8_t>(*logo);
  const print::MonoRaster raster = print::render_receipt_raster(receipt, labels, logo_bytes, paper.width);
  return print::encode_raster(raster, brand, paper.cut);
}

std::string render_till_report_bytes(Core& core, till::TillReportView report, std::string_view currency,
                                     print::PrinterBrand brand, const std::vector<ledger_ops::OrderSummaryView>& orders) {
  report.generated_at = core.now_with_clock_skew().to_rfc3339();
  const TimeZone zone = print::branch_tz(core.store());
  const till_ops::TillReportLabels labels = till_ops::till_report_labels(core.current_locale(), zone);
  const print::Paper paper = paper_of(session::device_config_load(core.store()));
  const print::MonoRaster raster = till_ops::render_till_report_raster(report, currency, labels, orders, paper.width);
  return print::encode_raster(raster, brand, paper.cut);
}

print::ChitTexts chit_texts(Core& core) { return chit_texts_in(core.current_locale()); }

std::string render_chit_bytes(Core& core, const print::KitchenSlip& chit, const print::ChitTexts& texts,
                              print::PrinterBrand brand) {
  const print::Paper paper = paper_of(session::device_config_load(core.store()));
  return print::encode_raster(print::layout_kitchen_chit(chit, texts, paper.width), brand, paper.cut);
}

std::string render_kitchen_chit(Core& core, const print::KitchenChit& chit, print::PrinterBrand brand) {
  return render_chit_bytes(core, print::record_of_chit(chit), chit_texts(core), brand);
}

std::vector<print::KitchenSlipItem> printable_lines(const cart::CartLineView& line, std::string_view language) {
  return checkout::combo_receipt_line(order_line_of(line), language);
}

print::ChitPrinterTarget route_chit_target(std::string_view item_id, const std::optional<std::string>& category_id,
                                           const api::StationRoutes& routes,
                                           const std::vector<feeds::KdsStationView>& stations) {
  std::optional<std::string> station_id;
  for (const api::ItemRoute& r : routes.items)
    if (r.menu_item_id.to_string() == item_id) {
      station_id = r.station_id.to_string();
      break;
    }
  if (!station_id && category_id) {
    for (const api::CategoryRoute& r : routes.categories)
      if (r.category_id.to_string() == *category_id) {
        station_id = r.station_id.to_string();
        break;
      }
  }
  const auto station =
      station_id ? std::find_if(stations.begin(), stations.end(),
                                [&](const feeds::KdsStationView& s) { return s.id == *station_id; })
                 : std::find_if(stations.begin(), stations.end(), [](const feeds::KdsStationView& s) { return s.is_default; });
  if (station == stations.end() || !station->is_active || !station->printer_ip || blank(*station->printer_ip)) return {};
  const std::int32_t port = station->printer_port.value_or(0);
  return print::ChitPrinterTarget{
      .station_id = station->id,
      .station_name = station->name,
      .printer_host = std::string(rules::trim_white_space(*station->printer_ip)),
      .printer_port = static_cast<std::uint16_t>(port >= 1 && port <= 65535 ? port : 9100),
      .printer_brand = station->printer_brand,
  };
}

Result<print::CartKitchenChit> cart_kitchen_chit(Core& core, const std::optional<std::string>& table_id,
                                                 const std::optional<std::string>& table_label,
                                                 const std::optional<std::string>& ticket_ref, bool dine_in,
                                                 std::uint32_t columns, print::PrinterBrand brand) {
  auto lines = cart_lines(core.store(), context_id(table_id));
  if (!lines) return fail(lines.error());
  const ChitContext context = chit_context(core);
  auto notes = cart_notes(core.store(), context_id(table_id));
  if (!notes) return fail(notes.error());
  KitchenSlip record{.table_label = table_label,
                     .ticket_ref = ticket_ref,
                     .printed_at = context.printed_at,
                     .staff_name = context.staff_name,
                     .notes = print::chit_notes(notes->note, notes->kitchen_note),
                     .service_mode = dine_in ? "dine_in" : "takeaway"};
  for (const cart::CartLineView& line : *lines)
    for (KitchenSlipItem& item : printable_lines(line, context.language)) record.items.push_back(std::move(item));
  const ChitTexts texts = chit_texts_in(context.language);
  print::CartKitchenChit out;
  out.lines = print::group_chit_lines(record, texts, columns);
  out.bytes = render_chit_bytes(core, record, texts, brand);
  out.kitchen_slip = std::move(record);
  out.kitchen_note = std::move(notes->kitchen_note);
  return out;
}

Result<print::CartLineChit> cart_line_chit(Core& core, const std::optional<std::string>& table_id,
                                           std::string_view line_key, const std::optional<std::string>& table_label,
                                           const std::optional<std::string>& ticket_ref, bool dine_in,
                                           std::uint32_t columns, print::PrinterBrand brand) {
  return line_chit(core, table_id, line_key, table_label, ticket_ref, dine_in, columns, brand, false);
}

Result<print::CartLineChit> cart_line_recipe_chit(Core& core, const std::optional<std::string>& table_id,
                                                  std::string_view line_key,
                                                  const std::optional<std::string>& table_label,
                                                  const std::optional<std::string>& ticket_ref, bool dine_in,
                                                  std::uint32_t columns, print::PrinterBrand brand) {
  return line_chit(core, table_id, line_key, table_label, ticket_ref, dine_in, columns, brand, true);
}

std::vector<print::KitchenChit> kitchen_chits_for_line(Core& core, const cart::CartLineView& line,
                                                       const std::optional<std::string>& table_label,
                                                       const std::optional<std::string>& ticket_ref) {
  const ChitContext context = chit_context(core);
  const std::optional<std::string> service_mode =
      table_label || ticket_ref ? std::optional<std::string>("dine_in") : std::nullopt;
  std::vector<print::KitchenChit> out;
  for (KitchenSlipItem& item : printable_lines(line, context.language)) {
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

}  // namespace velto
