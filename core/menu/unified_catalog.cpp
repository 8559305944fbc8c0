/*
 * Turns the stored catalog text into a UnifiedDoc and finds items in it. load_unified_catalog
 * fetches the entry and read_unified_catalog parses it, with a failure at either step ending as
 * nullopt.
 */
#include "core/menu/unified_catalog.h"

#include <algorithm>

#include "core/menu/catalog_keys.h"
#include "core/store/store.h"

namespace velto::menu {

json::JsonResult<UnifiedDoc> parse_unified_catalog(std::string_view text) { return json::from_json<UnifiedDoc>(text); }

std::optional<UnifiedDoc> load_unified_catalog(store::Store& store) {
  return read_unified_catalog(store.kv_get(key::unified));
}

std::optional<UnifiedDoc> read_unified_catalog(const Result<std::optional<std::string>>& text) {
  // The first test is a failed read, the second an absent entry.
  if (!text || !*text) return std::nullopt;
  auto doc = parse_unified_catalog(**text);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

const UnifiedItem* find_unified_item(const UnifiedDoc& doc, std::string_view item_id) {
  const auto it =
      std::find_if(doc.items.begin(), doc.items.end(), [&](const UnifiedItem& i) { return i.id == item_id; });
  // The pointer leads into doc.items, so it holds only while the document lives and its items stay
  // unchanged.
  return it == doc.items.end() ? nullptr : &*it;
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
static_assert(json::field_count<UnifiedGroup>() == 10);
}  // namespace velto::menu
