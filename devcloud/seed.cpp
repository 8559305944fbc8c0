/*
 * Reads a directory of JSON files into one Seed and refuses the whole set at the first file that
 * does not read or does not agree with the others. The typed readers and the checked-list reader
 * turn a file into values or into JSON text, and four area readers (people, menu, floor, guests)
 * store the results and cross-check ids between files. Those areas share the Seed and run in a
 * fixed order, because the later ones look up the branch, staff, tables and item names the earlier
 * ones stored. Errors come back as validation errors on "seed" that carry the file's name, so a
 * bad entry can be found from the message alone.
 */
#include "devcloud/seed.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "api/models/menu.h"
#include "core/cart/staff_drinks.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/full_item.h"
#include "core/menu/unified_catalog.h"
#include "core/session/capability_catalogue.h"
#include "rules/staff_comp.h"
#include "testing/argon2_phc.h"

namespace velto::devcloud::standin {
namespace seed_area {

// Fails only when the file cannot be opened. An empty file gives an empty text, which is left to
// the JSON reader to judge.
Result<std::string> read_text(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(VeltoError::validation("seed", "cannot read " + path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

VeltoError seed_error(const std::string& name, const std::string& message) {
  return VeltoError::validation("seed", name + ": " + message);
}

// A seed file read with `T`'s field table.
template <class T>
Result<T> read_as(const std::string& dir, const std::string& name) {
  auto text = read_text(dir, name);
  if (!text) return fail(text.error());
  auto value = json::from_json<T>(*text);
  // The reader's error speaks of the JSON alone, so the file's name is put in front of it here.
  if (!value) return fail(seed_error(name, value.error().display()));
  return std::move(*value);
}

// A list the terminal keeps as the text it received: every element checked with the core's
// reader of one element, the list then served as the seed wrote it (compact).
template <class Read>
Result<std::string> read_checked_list(const std::string& dir, const std::string& name, Read read_one) {
  // Read as an untyped value rather than as a list of structs, so that the text written at the end
  // does not depend on which fields read_one knows.
  auto list = read_as<json::Value>(dir, name);
  if (!list) return fail(list.error());
  const json::Array* items = list->as_array();
  if (items == nullptr) return fail(seed_error(name, "not a list"));
  for (std::size_t i = 0; i < items->size(); ++i) {
    // Only success or failure of the element's reading counts and its value is dropped, which is
    // why a reader returning Result<void> serves as well.
    auto one = read_one((*items)[i]);
    // The index counts from 0: a bad third row of deals.json is reported as "deals.json [2]: ...".
    if (!one) return fail(VeltoError::validation("seed", name + " [" + std::to_string(i) + "]: " + one.error().display()));
  }
  return json::to_json(*list);
}

Result<void> read_people(const std::string& dir, bool with_till, Seed& seed) {
  auto org = read_as<SeedOrg>(dir, "org.json");
  if (!org) return fail(org.error());
  seed.org = std::move(*org);
  auto staff = read_as<std::vector<SeedPerson>>(dir, "staff.json");
  if (!staff) return fail(staff.error());
  seed.staff = std::move(*staff);
  // A limit is keyed by a capability, and a misspelt key stops the load here instead of staying in
  // the seed as a limit on nothing.
  for (const SeedPerson& p : seed.staff) {
    for (const auto& [key, limits] : p.limits) {
      if (session::find_capability(key) == nullptr) {
        return fail(seed_error("staff.json", p.name + ": unknown capability \"" + key + "\" in limits"));
      }
    }
  }
  // Hashing runs after every person's limits have passed, since Argon2 is slow by design and a bad
  // staff file should fail before that cost. The hash is found by the text form of the person's
  // id.
  for (const SeedPerson& p : seed.staff) seed.pin_hashes[p.id.to_string()] = testing::argon2id_phc(p.pin);
  // Without a till the file is not even opened, and seed.till keeps whatever the caller's Seed
  // held.
  if (with_till) {
    auto till = read_as<SeedTill>(dir, "till.json");
    if (!till) return fail(till.error());
    seed.till = std::move(*till);
  }
  return {};
}

Result<void> read_menu(const std::string& dir, Seed& seed) {
  auto categories = read_as<std::vector<api::Category>>(dir, "categories.json");
  if (!categories) return fail(categories.error());
  seed.categories = json::to_json(*categories);
  auto payment = read_as<std::vector<api::OrgPaymentMethod>>(dir, "payment_methods.json");
  if (!payment) return fail(payment.error());
  // The text must be made before the next line moves the rows out of payment; the discounts below
  // follow the same order.
  seed.payment_methods = json::to_json(*payment);
  seed.payment_rows = std::move(*payment);
  auto discounts = read_as<std::vector<api::Discount>>(dir, "discounts.json");
  if (!discounts) return fail(discounts.error());
  seed.discounts = json::to_json(*discounts);
  seed.discount_rows = std::move(*discounts);
  auto items = read_checked_list(dir, "menu_items.json", [](const json::Value& v) { return menu::read_full_item(v); });
  if (!items) return fail(items.error());
  // The combo rows' reader leaves out a combo it cannot read: every row of kind "combo" must read.
  if (auto rows = json::from_json<json::Value>(*items); rows && rows->as_array() != nullptr) {
    // Combos are counted by the raw "kind" so the count can be held against what the reader
    // returns: three combo rows of which two read gives "1 combo row(s)". A row without a text
    // "kind" is not counted.
    std::size_t combos = 0;
    for (const json::Value& row : *rows->as_array()) {
      const json::Value* kind = row.find("kind");
      if (kind != nullptr && kind->as_string() != nullptr && *kind->as_string() == "combo") ++combos;
    }
    const auto read = menu::combo_definitions_from_rows(menu::read_combo_rows(*rows->as_array()), "en");
    if (read.size() != combos) {
      return fail(seed_error("menu_items.json", std::to_string(combos - read.size()) + " combo row(s) the terminal cannot read"));
    }
  }
  seed.menu_items = std::move(*items);
  // Parsed again from the stored text because items has been moved from. Each row already passed
  // read_full_item in the checked read, so the conditions here unwrap results rather than filter
  // rows.
  if (auto rows = json::from_json<json::Value>(seed.menu_items); rows && rows->as_array() != nullptr) {
    for (const json::Value& row : *rows->as_array()) {
      if (auto item = menu::read_full_item(row)) {
        seed.item_names[item->id.to_string()] = item->name;
        seed.item_prices[item->id.to_string()] = item->base_price;
        // An item without translations gets no entry, so a lookup here can miss for an item that
        // does have a name and a price. The add-ons below store their translations
        // unconditionally.
        if (!item->name_translations.is_null()) seed.item_translations[item->id.to_string()] = item->name_translations;
      }
    }
  }
  auto addons = read_checked_list(dir, "addon_items.json",
                                  [](const json::Value& v) { return json::from_value<menu::FullAddon>(v); });
  if (!addons) return fail(addons.error());
  seed.addon_items = std::move(*addons);
  // The same file a second time, now as typed rows: the read above yields only the text to serve.
  auto addon_rows = read_as<std::vector<menu::FullAddon>>(dir, "addon_items.json");
  if (!addon_rows) return fail(addon_rows.error());
  seed.addon_rows = std::move(*addon_rows);
  for (const menu::FullAddon& a : seed.addon_rows) {
    seed.addon_names[a.id.to_string()] = a.name;
    seed.addon_translations[a.id.to_string()] = a.name_translations;
  }
  auto catalog = read_as<menu::UnifiedDoc>(dir, "catalog.json");
  if (!catalog) return fail(catalog.error());
  // A modifier group's option rides on a line as an add-on by its own id ("Soft" eggs), so a sale
  // or a bill names it as it names an add-on.
  for (const menu::UnifiedItem& item : catalog->items) {
    for (const menu::UnifiedGroup& group : item.modifier_groups) {
      for (const menu::UnifiedOption& option : group.options) {
        // emplace leaves an existing entry alone, so an add-on's own name wins over an option with
        // the same id, and of options sharing an id the first one met is kept. This loop therefore
        // has to come after the add-ons are stored.
        seed.addon_names.emplace(option.id, option.name);
        seed.addon_translations.emplace(option.id, option.name_translations);
      }
    }
  }
  seed.catalog = json::to_json(*catalog);
  auto deals = read_as<std::vector<rules::DealView>>(dir, "deals.json");
  if (!deals) return fail(deals.error());
  seed.deal_rows = std::move(*deals);
  // A deal's other names ride on its row as on the seed's record, so a deal reads in Arabic.
  if (auto raw = read_checked_list(dir, "deals.json", [](const json::Value& v) { return json::from_value<rules::DealView>(v); })) {
    if (auto rows = json::from_json<json::Value>(*raw); rows && rows->as_array() != nullptr) {
      for (const json::Value& row : *rows->as_array()) {
        const json::Value* id = row.find("id");
        const json::Value* names = row.find("name_translations");
        // A deal without an object of translations is skipped, not refused, and simply has no
        // entry.
        if (id != nullptr && id->as_string() != nullptr && names != nullptr && names->is_object())
          seed.deal_translations[*id->as_string()] = *names;
      }
    }
  }
  // The ingredients the recipes name: each with a text id and name, a unit and a cost per unit.
  auto ingredients = read_checked_list(dir, "ingredients.json", [](const json::Value& v) -> Result<void> {
    if (!v.is_object()) return fail(VeltoError::validation("seed", "not an object"));
    for (const char* key : {"id", "name", "unit"}) {
      const json::Value* text = v.find(key);
      if (text == nullptr || text->as_string() == nullptr || text->as_string()->empty()) {
        // The key becomes the error's field, and read_checked_list then adds the file and the
        // row's index around it.
        return fail(VeltoError::validation(key, std::string("no ") + key));
      }
    }
    const json::Value* cost = v.find("cost_per_unit");
    if (cost == nullptr || !cost->is_number()) return fail(VeltoError::validation("cost_per_unit", "not a number"));
    return {};
  });
  if (!ingredients) return fail(ingredients.error());
  // Dereferenced without a check because read_checked_list has just written this text from a value
  // it knew to be a list. The array is copied within this statement, before the parsed temporary
  // it belongs to is destroyed.
  seed.ingredient_rows = *json::from_json<json::Value>(*ingredients)->as_array();
  return {};
}

// The table of that id in the seed's floor, or null.
const tables::TableWire* seed_table(const Seed& seed, std::string_view id) {
  // The pointer refers into seed.floor_rows, so it holds only while that list is left unchanged.
  for (const tables::TableWire& t : seed.floor_rows.tables) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

Result<void> read_floor(const std::string& dir, Seed& seed) {
  auto floor = read_as<SeedFloor>(dir, "floor.json");
  if (!floor) return fail(floor.error());
  // Both texts are taken from floor before it is moved into floor_rows. The move must in turn come
  // before the bookings and the waitlist, whose table and section ids are looked up in floor_rows.
  seed.floor_sections = json::to_json(floor->sections);
  seed.floor_tables = tables::encode_floor_tables(floor->tables);
  seed.floor_rows = std::move(*floor);
  // A booking of the branch's own tables; a party waiting for one of its tables or sections.
  auto bookings = read_as<std::vector<api::BookingView>>(dir, "bookings.json");
  if (!bookings) return fail(bookings.error());
  for (const api::BookingView& b : *bookings) {
    if (b.branch_id != seed.org.branch.id) return fail(seed_error("bookings.json", b.guest_name + ": not the branch's booking"));
    // A booking that lists no tables passes; only a table it does name has to exist.
    for (const Uuid& table : b.table_ids) {
      if (seed_table(seed, table.to_string()) == nullptr) {
        return fail(seed_error("bookings.json", b.guest_name + ": no table " + table.to_string()));
      }
    }
  }
  seed.bookings = std::move(*bookings);
  auto waitlist = read_as<std::vector<tables::TransferWire>>(dir, "waitlist.json");
  if (!waitlist) return fail(waitlist.error());
  for (const tables::TransferWire& w : *waitlist) {
    // Table and section are both optional: an absent one counts as known, and one that is given
    // must be on the floor just read.
    const bool section_known = !w.target_section_id || std::ranges::any_of(seed.floor_rows.sections, [&](const auto& s) {
      return s.id == *w.target_section_id;
    });
    if (w.branch_id != seed.org.branch.id.to_string() || !section_known ||
        (w.target_table_id && seed_table(seed, *w.target_table_id) == nullptr)) {
      return fail(seed_error("waitlist.json", w.id + ": not a table or section of the branch"));
    }
  }
  seed.waitlist = std::move(*waitlist);
  // The party's size, which a transfer does not carry: kept here for the table that seats it.
  auto sized = read_as<json::Value>(dir, "waitlist.json");
  if (!sized) return fail(sized.error());
  if (const json::Array* entries = sized->as_array()) {
    for (const json::Value& entry : *entries) {
      const json::Value* id = entry.find("id");
      const json::Value* size = entry.find("party_size");
      // An entry without a party_size is left out of the map, so whoever looks a party up must
      // allow for a missing size.
      if (id == nullptr || id->as_string() == nullptr || size == nullptr) continue;
      const auto guests = size->as_i64();
      // The range 1 to 2147483647 is checked on the 64-bit value, so the narrowing cast below
      // cannot change the number: 0 and 2147483648 are both refused.
      if (!guests || *guests < 1 || *guests > std::numeric_limits<std::int32_t>::max()) {
        return fail(seed_error("waitlist.json", *id->as_string() + ": party_size is not a number of guests"));
      }
      seed.waitlist_party_sizes[*id->as_string()] = static_cast<std::int32_t>(*guests);
    }
  }
  return {};
}

Result<void> read_guests(const std::string& dir, Seed& seed) {
  auto loyalty = read_as<api::LoyaltySettings>(dir, "loyalty.json");
  if (!loyalty) return fail(loyalty.error());
  seed.loyalty_settings = json::to_json(*loyalty);
  seed.loyalty = std::move(*loyalty);
  auto members = read_as<std::vector<SeedMember>>(dir, "loyalty_members.json");
  if (!members) return fail(members.error());
  seed.members = std::move(*members);
  // The online orders and the branch's delivery settings, read as the terminal reads them.
  auto delivery = read_as<json::Value>(dir, "delivery.json");
  if (!delivery) return fail(delivery.error());
  const json::Value* orders = delivery->find("orders");
  const json::Value* settings = delivery->find("settings");
  // An empty list of orders is accepted, a missing one is not. Of settings only the presence is
  // checked here; its shape is checked when it is read below.
  if (orders == nullptr || orders->as_array() == nullptr || settings == nullptr) {
    return fail(seed_error("delivery.json", "an object with \"orders\" (a list) and \"settings\""));
  }
  for (std::size_t i = 0; i < orders->as_array()->size(); ++i) {
    auto order = api::delivery_order_from_value((*orders->as_array())[i]);
    if (!order) {
      return fail(VeltoError::validation("seed", "delivery.json orders [" + std::to_string(i) + "]: " + order.error().display()));
    }
    // Appended rather than assigned, so a Seed that already holds orders keeps them in front of
    // these.
    seed.delivery_seed.push_back(std::move(*order));
  }
  auto read = json::from_value<api::BranchDeliverySettings>(*settings);
  if (!read) return fail(seed_error("delivery.json", "settings: " + read.error().display()));
  seed.delivery_settings = std::move(*read);
  // The acts a manager is to review: each by a member of staff, with a capability the catalogue knows.
  auto flags = read_as<std::vector<api::CachedFlag>>(dir, "review_flags.json");
  if (!flags) return fail(flags.error());
  for (const api::CachedFlag& f : *flags) {
    // A flag without an author passes; one with an author needs that id among the staff
    // read_people stored.
    const bool author_known = !f.author_id || std::ranges::any_of(seed.staff, [&](const SeedPerson& p) {
      return p.id.to_string() == *f.author_id;
    });
    if (session::find_capability(f.capability) == nullptr || !author_known) {
      return fail(seed_error("review_flags.json", std::to_string(f.id) + ": no such capability or member of staff"));
    }
  }
  seed.review_flags = std::move(*flags);
  // The staff drink pool, as the terminal's cart reads it: each drink it names one of the menu's.
  auto pool = read_as<json::Value>(dir, "staff_pool.json");
  if (!pool) return fail(pool.error());
  // This parse hands back plain settings and no error, so the check that the pool is enabled and
  // names a drink is what turns away an unusable file.
  const rules::StaffPoolSettings read_pool = cart::parse_staff_pool_settings(*pool);
  if (!read_pool.enabled || read_pool.eligible_item_ids.empty()) {
    return fail(seed_error("staff_pool.json", "an enabled pool of at least one drink"));
  }
  for (const std::string& id : read_pool.eligible_item_ids) {
    // item_names was filled by read_menu, so against a Seed whose menu has not been read every
    // drink would be refused.
    if (!seed.item_names.contains(id)) return fail(seed_error("staff_pool.json", id + ": not an item of the menu"));
  }
  // The document itself is kept, not the parsed settings, which serve only for the checks above.
  seed.staff_pool = std::move(*pool);
  return {};
}

}  // namespace seed_area

// Stops at the first area that fails and returns its error. The seed is filled in place and not
// rolled back, so after a failure it holds the areas read so far and perhaps part of the failing
// one; use it only when the result is a success.
Result<void> read_seed(const std::string& dir, bool with_till, Seed& seed) {
  if (auto r = seed_area::read_people(dir, with_till, seed); !r) return r;
  if (auto r = seed_area::read_menu(dir, seed); !r) return r;
  if (auto r = seed_area::read_floor(dir, seed); !r) return r;
  return seed_area::read_guests(dir, seed);
}

}  // namespace velto::devcloud::standin
