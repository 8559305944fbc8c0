/*
 * Runs a fixed series of steps over the branch's synced rows, driven by apply_pulled_catalog_rows
 * once its gate lets it pass. Each step reads its own rows through rows_of and gives up alone when
 * that read fails, so the later steps still run. Plain lists share fold_list, which rewrites an
 * entry only when its text changes. The floor, the transfers and the menu document have folds of
 * their own, because they must respect queued commands or content already stored. Branch settings
 * come last and are the one step that touches the session.
 */
#include "core/sync/pulled_catalog_rows.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "core/menu/catalog_keys.h"
#include "core/menu/item_alone.h"
#include "core/session/branch_settings.h"
#include "core/session/offline_pin.h"
#include "core/session/teller_row_refresh.h"
#include "core/store/names.h"
#include "core/store/sync_rows.h"
#include "core/sync/stream_coverage.h"
#include "core/tables/floor_commands.h"
#include "core/tables/transfer_wire.h"
#include "core/tables/transfers.h"
#include "core/text/decimal_int.h"
#include "core/text/list_orderings.h"

namespace velto::sync {

namespace {

constexpr std::string_view kTransferCursorKey = "transfers:cursor";
constexpr std::string_view kDeliveryPrepKey = "cache:delivery_prep_minutes";

// The rows of one type; none when the store could not be read.
std::optional<std::vector<json::Value>> rows_of(store::Store& store, std::string_view branch_id, std::string_view type) {
  // An empty vector is a valid answer, meaning the branch has no rows of this type, and fold_list
  // then stores "[]" for it. Callers must keep that apart from none.
  auto rows = store::sync_rows_of_type(store, branch_id, type);
  if (!rows) return std::nullopt;
  return std::move(*rows);
}

void erase_keys(json::Value& row, std::initializer_list<std::string_view> keys) {
  if (json::Object* object = row.as_object()) {
    for (std::string_view key : keys) object->erase(key);
  }
}

// Writes a catalog list unless it already holds this text; true when it wrote (or tried to).
bool write_list(store::Store& store, std::string_view key, std::vector<json::Value> rows) {
  const std::string text = json::to_string(json::Value(json::Array(std::move(rows))));
  // Whole texts are compared, so a new row order counts as a change too. A missing entry never
  // equals the text, so the first pass writes "[]" even without rows; a failed read of the entry
  // also goes on to the write.
  if (auto stored = store.kv_get(key); stored && *stored == text) return false;
  (void)store.kv_set(key, text);
  return true;
}

// Steps 2, 3, 6 and 7: a whole list replaced from its rows; true when it wrote (or tried to).
bool fold_list(store::Store& store, std::string_view branch_id, std::string_view type, std::string_view key,
               menu::MenuSlot& menu, const std::function<void(std::vector<json::Value>&)>& shape = {}) {
  auto rows = rows_of(store, branch_id, type);
  if (!rows) return false;
  // The rows are shaped before the comparison, because the stored text was shaped too. Comparing
  // unshaped rows would find a difference on every pass.
  if (shape) shape(*rows);
  if (!write_list(store, key, std::move(*rows))) return false;
  // Dropped after the write: a view rebuilt between an earlier drop and the write would still hold
  // the old list.
  menu::invalidate_catalog_view(menu);
  return true;
}

void fold_floor(store::Store& store, std::string_view branch_id, std::string_view now) {
  auto sections = rows_of(store, branch_id, store::row::floor_section);
  auto tables = rows_of(store, branch_id, store::row::floor_table);
  // Sections and tables are written as one plan, so a failed read of either leaves both as they
  // were.
  if (!sections || !tables) return;
  // Sorted before the text is made, since the array order is the order in which the tables are
  // later loaded: labels b, A, c and an empty one come out as empty, A, b, c.
  text::sort_floor_table_rows(*tables);
  const std::string sections_text = json::to_string(json::Value(json::Array(std::move(*sections))));
  const std::string tables_text = json::to_string(json::Value(json::Array(std::move(*tables))));
  (void)tables::rewrite_floor_caches(store, sections_text, tables_text, now);
}

void fold_transfers(store::Store& store, std::string_view branch_id) {
  auto rows = rows_of(store, branch_id, store::row::table_transfer);
  if (!rows) return;
  std::vector<tables::TransferWire> pulled = tables::read_pulled_transfers(*rows);
  std::int64_t cursor = 0;
  // The outer check is for a failed read, the inner one for a missing entry. Both leave the cursor
  // at 0, as does text that is no whole number: "12a" gives 0, "+42" gives 42.
  if (auto next = store.kv_get("sync:next:" + std::string(branch_id)); next && *next) {
    cursor = text::parse_decimal_i64(**next).value_or(0);
  }
  // For an id with a command still queued here, the local transfer wins over the pulled one. Both
  // loops below rely on this set, so no id is taken from both sources.
  std::set<std::string> queued;
  for (std::string& id : tables::queued_table_transfers(store)) queued.insert(std::move(id));
  auto current = tables::load_transfer_mirror(store);
  // The new mirror replaces the old one whole, so going on without the old one would lose the
  // queued transfers.
  if (!current) return;

  std::vector<tables::TransferWire> mirror;
  // A listed transfer with nothing queued is not carried over; it stays only if the pull also
  // gives it as waiting. With T3 queued as cancelling and T4 merely listed, T3 is kept in its
  // local state and T4 goes.
  for (auto& t : *current) {
    if (queued.contains(t.id)) mirror.push_back(std::move(t));
  }
  for (auto& t : pulled) {
    if (!queued.contains(t.id) && t.status == "waiting") mirror.push_back(std::move(t));
  }
  // The times are compared as text, which is time order as long as they share one RFC 3339 form.
  // On equal times the stable sort leaves kept transfers before pulled ones.
  std::stable_sort(mirror.begin(), mirror.end(),
                   [](const auto& a, const auto& b) { return std::string_view(a.created_at) < b.created_at; });
  // The cursor moves only once the mirror is stored; otherwise a failed write would leave it ahead
  // of the transfers the mirror holds.
  if (tables::store_transfer_mirror(store, mirror)) {
    (void)store.kv_set(kTransferCursorKey, "seq:" + std::to_string(cursor));
  }
}

// Merges rather than replaces: a known item takes only its modifier groups from the row and keeps
// its stored name and other members. An unknown item is appended whole without seq, and an item
// that has no row stays.
void fold_menu_items(store::Store& store, menu::MenuSlot& menu, std::string_view branch_id) {
  auto rows = rows_of(store, branch_id, store::row::menu_item);
  if (!rows) return;
  auto stored = store.kv_get(menu::key::unified);
  if (!stored) return;  // an intact document must not be replaced by a new one

  json::Value doc;
  if (*stored) {
    if (auto parsed = json::parse(**stored); parsed && parsed->is_object()) doc = std::move(*parsed);
  }
  // Reached when the entry is missing, does not parse or is no object. The new document is stored
  // only if a row changes it, so without menu rows even an entry like ["old"] is left alone.
  if (!doc.is_object()) {
    doc.set("catalog_revision", json::Value(std::int64_t{-1}));
    doc.set("items", json::Value(json::Array()));
  }
  if (const json::Value* items = doc.find("items"); items == nullptr || !items->is_array()) {
    doc.set("items", json::Value(json::Array()));
  }
  // Refers into doc, so "items" must not be set again while the loop runs.
  json::Array& items = *doc["items"].as_array();

  bool changed = false;
  for (json::Value& row : *rows) {
    const json::Value* id = row.find("id");
    if (id == nullptr || !id->is_string()) continue;
    const json::Value* groups_in_row = row.find("modifier_groups");
    // A row without a group array counts as having no groups, which empties those of the stored
    // item.
    json::Value groups = groups_in_row != nullptr && groups_in_row->is_array() ? *groups_in_row : json::Value(json::Array());
    // The search also covers items appended earlier in this loop, so a second row with the same id
    // updates the first one's item instead of adding a duplicate.
    auto found = std::find_if(items.begin(), items.end(), [&](const json::Value& item) {
      const json::Value* item_id = item.find("id");
      return item_id != nullptr && item_id->is_string() && *item_id->as_string() == *id->as_string();
    });
    if (found == items.end()) {
      json::Value copy = row;
      erase_keys(copy, {"seq"});
      items.push_back(std::move(copy));
      changed = true;
      continue;
    }
    const json::Value* old_groups = found->find("modifier_groups");
    // Recipes are left out of the comparison only. A row that differs in nothing else changes
    // nothing, but once another value differs, the groups are stored with their recipes.
    if (old_groups != nullptr &&
        same_json(modifier_groups_without_recipes(*old_groups), modifier_groups_without_recipes(groups)))
      continue;
    found->set("modifier_groups", std::move(groups));
    changed = true;
  }
  if (!changed) return;
  if (store.kv_set(menu::key::unified, json::to_string(doc))) {
    menu::invalidate_catalog_view(menu);
    const std::string_view views[] = {store::view::catalog};
    store.store_publish_changes(views);
  }
}

void fold_branch_settings(store::Store& store, session::SessionSlot* session, std::string_view branch_id) {
  if (auto rows = rows_of(store, branch_id, store::row::branch_settings)) {
    for (const json::Value& row : *rows) {
      const json::Value* id = row.find("id");
      // Only the row whose id is the branch itself counts, and the search ends there.
      if (id == nullptr || !id->is_string() || *id->as_string() != branch_id) continue;
      const json::Value* minutes = row.find("delivery_prep_minutes");
      // Only an integer is stored: 15 and -3 are, while 15.5, "15" or no value leave the earlier
      // entry in place.
      if (minutes != nullptr && minutes->is_i64()) (void)store.kv_set(kDeliveryPrepKey, std::to_string(*minutes->as_i64()));
      break;
    }
  }
  if (session == nullptr) return;
  // Runs before the policy checks, so the person's rights are refreshed even when the branch has
  // no complete tax policy.
  session::session_refresh_from_teller_row(*session, store, branch_id);

  const auto settings = session::branch_settings_row(store, branch_id);
  if (!settings) return;
  const json::Value* policy = settings->find("tax_policy");
  if (policy == nullptr || !policy->is_object()) return;
  const json::Value* rate = policy->find("tax_rate");
  const json::Value* inclusive = policy->find("tax_inclusive");
  const json::Value* service = policy->find("service_charge_rate");
  const json::Value* taxable = policy->find("service_charge_taxable");
  // The policy is applied as a whole or not at all. If one of the four values is missing or of the
  // wrong kind, the session keeps its present settings, the table requirement included.
  if (rate == nullptr || !rate->is_number() || inclusive == nullptr || !inclusive->is_bool() || service == nullptr ||
      !service->is_number() || taxable == nullptr || !taxable->is_bool())
    return;
  // Not part of the check above: when absent or not a boolean it is taken as false.
  const json::Value* require_table = settings->find("org_require_table_for_orders");
  session::set_session_org_settings(
      *session, store,
      session::OrgSalesSettings{
          .tax_rate = *rate->as_double(),
          .tax_inclusive = *inclusive->as_bool(),
          .service_charge_rate = *service->as_double(),
          .service_charge_taxable = *taxable->as_bool(),
          .require_table_for_orders = require_table != nullptr && require_table->as_bool().value_or(false),
      });
}

}  // namespace

json::Value modifier_groups_without_recipes(const json::Value& groups) {
  // Works on a copy, so the caller can still store the original groups with their recipes.
  json::Value copy = groups;
  if (json::Array* list = copy.as_array()) {
    for (json::Value& group : *list) {
      json::Object* g = group.as_object();
      json::Value* options = g != nullptr ? g->find("options") : nullptr;
      if (options == nullptr || !options->is_array()) continue;
      for (json::Value& option : *options->as_array()) erase_keys(option, {"recipe"});
    }
  }
  return copy;
}

bool same_json(const json::Value& a, const json::Value& b) {
  const bool a_int = a.is_i64() || a.is_u64();
  const bool b_int = b.is_i64() || b.is_u64();
  // Integers are settled before the general comparison at the end, so that 5 and 5.0 differ.
  if (a_int || b_int) {
    if (!(a_int && b_int)) return false;
    if (a.is_i64() && b.is_i64()) return *a.as_i64() == *b.as_i64();
    return a.is_u64() && b.is_u64() && *a.as_u64() == *b.as_u64();
  }
  if (a.is_array() && b.is_array()) {
    const json::Array& x = *a.as_array();
    const json::Array& y = *b.as_array();
    return std::ranges::equal(x, y, same_json);
  }
  if (a.is_object() && b.is_object()) {
    const json::Object& x = *a.as_object();
    const json::Object& y = *b.as_object();
    // With equal sizes and unique keys, finding each key of x in y is enough; y cannot hold an
    // extra one.
    if (x.size() != y.size()) return false;
    for (const auto& [key, value] : x) {
      const json::Value* other = y.find(key);
      if (other == nullptr || !same_json(value, *other)) return false;
    }
    return true;
  }
  return a == b;  // null, booleans, floating numbers, texts; different kinds differ
}

void apply_pulled_catalog_rows(store::Store& store, menu::MenuSlot& menu, session::SessionSlot* session,
                               std::string_view branch_id, std::string_view now) {
  if (!stream_has_full_pull(store, branch_id)) return;
  fold_list(store, branch_id, store::row::payment_method, menu::key::payment_methods, menu);
  // A stream that does not name the type brings no rows for it, and folding that would replace the
  // stored list with "[]".
  if (stream_types_include(store, branch_id, store::row::discount))
    fold_list(store, branch_id, store::row::discount, menu::key::discounts, menu);
  fold_floor(store, branch_id, now);
  fold_transfers(store, branch_id);
  if (stream_types_include(store, branch_id, store::row::addon_item)) {
    const bool written =
        fold_list(store, branch_id, store::row::addon_item, menu::key::addons, menu, [](std::vector<json::Value>& rows) {
          // Only a boolean false removes the add-on; "no", a missing value or a row that is no
          // object keeps it. This must come before the erasing below, which takes the member away.
          std::erase_if(rows, [](const json::Value& row) {
            const json::Value* available = row.find("is_available");
            return available != nullptr && available->is_bool() && !*available->as_bool();
          });
          // With seq gone, a row pulled again with nothing but a new seq gives the same text, so
          // the list is not rewritten.
          for (json::Value& row : rows) erase_keys(row, {"is_available", "seq"});
        });
    // The new add-on list indexed here, on the pull's thread, before a screen's one-item read.
    if (written) menu::prepare_item_indexes(store, menu.item_indexes());
  }
  if (stream_types_include(store, branch_id, store::row::deal_rule)) {
    fold_list(store, branch_id, store::row::deal_rule, menu::key::deals, menu, [](std::vector<json::Value>& rows) {
      for (json::Value& row : rows) erase_keys(row, {"seq"});
    });
  }
  if (stream_types_include(store, branch_id, store::row::menu_item)) fold_menu_items(store, menu, branch_id);
  fold_branch_settings(store, session, branch_id);
}

}  // namespace velto::sync
