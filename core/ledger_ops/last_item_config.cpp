/*
 * Finds how an item was last sold and reduces that to what can still be offered. last_item_config
 * walks recent orders under the store lock, plain_line picks the line in each, and sold_with
 * copies its choices out of the JSON. The choices are then checked against the built menu or
 * against the item read alone, and the survivors form the summary and label. The sale is settled
 * before any menu data is touched, and a failed read of the orders or the catalog gives no value.
 */
#include "core/ledger_ops/last_item_config.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/json/json.h"
#include "core/menu/item_alone.h"
#include "core/menu/size_label.h"
#include "core/text/catalog.h"

namespace velto::ledger_ops {
namespace {

// Newest first; the item id as a plain substring (instr), never a LIKE pattern.
constexpr std::string_view kRecentOrders =
    "SELECT raw FROM ledger_orders "
    "WHERE ((device_code=?1 AND ?1<>'') OR origin='local') "
    "AND status NOT IN ('voided','cancelled') AND instr(raw, ?2) > 0 "
    "ORDER BY julianday(created_at) DESC, local_updated_at DESC LIMIT ?3";

// Null stands both for a missing key and for a value that is not a string; otherwise the pointer
// is into v and lives no longer than it.
const std::string* text_of(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m ? m->as_string() : nullptr;
}

// An explicit null counts as absent, so "combo":null leaves a line plain.
bool present(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m && !m->is_null();
}

// The last plain sale of the item among the order's lines, or null.
const json::Value* plain_line(const json::Value& order, std::string_view item_id) {
  const json::Array* lines = nullptr;
  if (const json::Value* items = order.find("items"); items && items->as_array() && !items->as_array()->empty()) {
    lines = items->as_array();
  } else if (const json::Value* local = order.find("local_items"); local && local->as_array()) {
    lines = local->as_array();
  }
  if (!lines) return nullptr;
  for (auto it = lines->rbegin(); it != lines->rend(); ++it) {
    const json::Value& line = *it;
    const std::string* id = text_of(line, "menu_item_id");
    // The SQL match only narrows the rows, since the id may occur anywhere in the raw text, for
    // instance inside a longer id; this exact comparison decides.
    if (!id || *id != item_id) continue;
    if (const json::Value* reward = line.find("is_reward"); reward && reward->as_bool() == true) continue;
    if (present(line, "combo") || present(line, "combo_line_id") || present(line, "staff_drink") ||
        present(line, "staff_drink_id")) {
      continue;
    }
    // Points into the order, so the caller must copy what it needs before the parsed order goes
    // away.
    return &line;
  }
  return nullptr;
}

// Owns copies of its strings, because it outlives the parsed order it was read from.
struct SoldWith {
  std::optional<std::string> size_label;
  std::vector<AddonSelection> addons;
  std::vector<std::string> optional_field_ids;
};

SoldWith sold_with(const json::Value& line) {
  SoldWith out;
  if (const std::string* size = text_of(line, "size_label")) out.size_label = *size;
  if (const json::Value* addons = line.find("addons"); addons && addons->as_array()) {
    for (const json::Value& a : *addons->as_array()) {
      const std::string* id = text_of(a, "addon_item_id");
      if (!id) continue;
      const json::Value* q = a.find("quantity");
      // A bad quantity does not drop the add-on: 0, 2.5 or a missing value becomes 1, while 3
      // stays 3.
      const std::int64_t quantity = q && q->as_i64() && *q->as_i64() >= 1 ? *q->as_i64() : 1;
      out.addons.push_back({*id, quantity});
    }
  }
  // An array here wins even when empty; "optionals" is then not looked at.
  if (const json::Value* ids = line.find("optional_field_ids"); ids && ids->as_array()) {
    for (const json::Value& id : *ids->as_array()) {
      if (const std::string* s = id.as_string()) out.optional_field_ids.push_back(*s);
    }
  } else if (const json::Value* optionals = line.find("optionals"); optionals && optionals->as_array()) {
    for (const json::Value& o : *optionals->as_array()) {
      if (const std::string* s = text_of(o, "optional_field_id")) out.optional_field_ids.push_back(*s);
    }
  }
  return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that itself contains `from` is
  // not expanded again and the loop ends. `from` must not be empty. With "{config}" at 6 and
  // "Large" put in, the next search starts at 11.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const menu::MenuItemView* find_item(const menu::SharedMenu& menu, std::string_view id) {
  // The positions must belong to this very items list; an id they lack is still looked for by the
  // scan below. The result points into the menu.
  if (auto found = menu.item_positions.find(id); found != menu.item_positions.end()) return &menu.items[found->second];
  auto it = std::find_if(menu.items.begin(), menu.items.end(), [&](const menu::MenuItemView& i) { return i.id == id; });
  return it == menu.items.end() ? nullptr : &*it;
}

}  // namespace

std::optional<LastItemConfig> last_item_config(store::Store& store, menu::MenuSlot& slot,
                                               const menu::MenuSources& sources, std::string_view item_id,
                                               std::string_view locale) {
  // The sale first: an item never sold here needs no menu, so a call that finds none built does
  // not build it only to answer none.
  auto code = store.kv_get("device_code");
  // A failed read and an absent code both become "", which the query's ?1<>'' test turns into
  // "local orders only"; without that test, rows with an empty device_code would match.
  const std::string device_code = code && *code ? **code : std::string();

  std::optional<SoldWith> sold;
  {
    // The lock covers preparing and stepping, and ends with this block, before the catalog reads
    // below. The statement is declared after it and so is released first, while the lock is still
    // held.
    auto locked = store.store_lock();
    auto st = locked.conn().prepare_cached(kRecentOrders);
    if (!st || !st->bind_all(device_code, item_id, kLastConfigOrders)) return std::nullopt;
    while (!sold) {
      auto step = st->step();
      // An error while stepping ends the walk like the last row does, whereas an order that does
      // not parse only moves it on to the next row.
      if (!step || *step == sqlite::Step::done) break;
      auto raw = st->column_text(0);
      if (!raw) break;
      auto order = json::parse(*raw);
      if (!order) continue;
      if (const json::Value* line = plain_line(*order, item_id)) sold = sold_with(*line);
    }
  }
  if (!sold) return std::nullopt;

  // The menu when one is built for the locale; otherwise the item and the sold add-ons read for
  // themselves, as that menu would hold them: a sync call never builds the whole menu.
  const menu::MenuItemView* item = nullptr;
  // Runs parallel to sold->addons: index i describes the same add-on in both, and null means no
  // entry was found.
  std::vector<const menu::AddonItemView*> addons(sold->addons.size(), nullptr);
  // `alone` and `built` are declared out here because `item` and `addons` point into whichever is
  // used, down to the end of the function.
  std::optional<menu::ItemAlone> alone;
  std::shared_ptr<const menu::SharedMenu> built = slot.find(locale).menu;
  if (built) {
    item = find_item(*built, item_id);
    for (std::size_t i = 0; i < sold->addons.size(); ++i) {
      // The first entry with the id decides; if it is inactive the add-on is dropped below, even
      // when a later duplicate is active.
      const auto entry = std::find_if(built->addons.begin(), built->addons.end(), [&](const menu::AddonItemView& v) {
        return v.id == sold->addons[i].addon_item_id;
      });
      if (entry != built->addons.end()) addons[i] = &*entry;
    }
  } else {
    std::vector<std::string> ids;
    ids.reserve(sold->addons.size());
    for (const AddonSelection& a : sold->addons) ids.push_back(a.addon_item_id);
    auto read = menu::read_item_alone(sources.store, slot.item_indexes(), locale, item_id, ids);
    if (!read) return std::nullopt;
    // Moved into its final place before pointers into it are taken.
    alone = std::move(*read);
    if (alone->item) item = &*alone->item;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (alone->addons[i]) addons[i] = &*alone->addons[i];
    }
  }
  if (!item) return std::nullopt;

  LastItemConfig config;
  std::vector<std::string> parts;
  // A size that fails here is left out alone: an inactive "Small" goes, and the add-ons sold with
  // it may still be offered.
  if (sold->size_label && !menu::is_one_size(*sold->size_label) &&
      std::any_of(item->sizes.begin(), item->sizes.end(),
                  [&](const menu::ItemSizeView& s) { return s.is_active && s.label == *sold->size_label; })) {
    config.size_label = sold->size_label;
    parts.push_back(*sold->size_label);
  }
  for (std::size_t i = 0; i < sold->addons.size(); ++i) {
    const menu::AddonItemView* entry = addons[i];
    if (!entry || !entry->is_active || entry->name.empty()) continue;
    AddonSelection& a = sold->addons[i];
    // Quantity 2 gives "Oat milk ×2" and quantity 1 plain "Oat milk". The same add-on sold as two
    // entries stays two parts, as they are not merged.
    parts.push_back(a.quantity >= 2 ? entry->name + " ×" + std::to_string(a.quantity) : entry->name);
    config.addons.push_back(std::move(a));
  }
  for (std::string& id : sold->optional_field_ids) {
    const auto field = std::find_if(item->optional_fields.begin(), item->optional_fields.end(),
                                    [&](const menu::OptionalFieldView& f) { return f.id == id; });
    if (field == item->optional_fields.end() || !field->is_active || field->name.empty()) continue;
    parts.push_back(field->name);
    // The id is moved only after the lookup that compares it, and `sold` is not read again.
    config.optional_field_ids.push_back(std::move(id));
  }
  // Every kept choice added exactly one part, so no parts means the configuration is empty too.
  if (parts.empty()) return std::nullopt;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) config.summary += " · ";
    config.summary += parts[i];
  }
  // A catalog text without "{config}" comes through unchanged, and then the label does not show
  // the summary.
  config.label = replace_all(text::catalog_lookup(locale, "order.last_config"), "{config}", config.summary);
  return config;
}

}  // namespace velto::ledger_ops
