/*
 * Falls through three sources in turn (deal list, combos, defaults) and returns at the first hit,
 * so flags from different sources are never merged.
 */
#include "core/menu/channel_flags.h"

#include "base/json/json.h"

namespace velto::menu {

rules::Sell channel_flags(std::optional<std::string_view> deals_text, std::span<const ComboDef> combos) {
  if (deals_text) {
    if (auto deals = json::parse_json_value_list(*deals_text)) {
      for (const json::Value& deal : *deals) {
        // find is asked only of an object; other elements are passed over.
        const json::Value* sell = deal.is_object() ? deal.find("sell") : nullptr;
        if (sell == nullptr) continue;
        if (auto flags = json::from_value<rules::Sell>(*sell)) return *flags;
      }
    }
  }
  for (const ComboDef& combo : combos) {
    if (combo.sell) return *combo.sell;
  }
  return rules::Sell{};
}

}  // namespace velto::menu
