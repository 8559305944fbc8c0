#include "core/combos/sell_context.h"

#include "base/json/json.h"
#include "core/menu/catalog_keys.h"
#include "core/print/time_format.h"
#include "core/store/store.h"

namespace velto::combos {

rules::Sell channel_flags(std::optional<std::string_view> deals_text, std::span<const menu::ComboDef> combos) {
  if (deals_text) {
    if (auto deals = json::parse_json_value_list(*deals_text)) {
      for (const json::Value& deal : *deals) {
        const json::Value* sell = deal.is_object() ? deal.find("sell") : nullptr;
        if (sell == nullptr) continue;
        if (auto flags = json::from_value<rules::Sell>(*sell)) return *flags;
      }
    }
  }
  for (const menu::ComboDef& combo : combos) {
    if (combo.sell) return *combo.sell;
  }
  return rules::Sell{};
}

SellContext load_sell_context(store::Store& store, const DateTime& now, std::optional<std::string> branch_id,
                              std::span<const menu::ComboDef> combos) {
  const auto deals = store.kv_get(menu::key::deals);
  const std::optional<std::string_view> deals_text =
      deals && *deals ? std::optional<std::string_view>(**deals) : std::nullopt;
  const LocalDateTime local = print::branch_tz(store).local_of(now);
  return SellContext{print::format_local(local, "%Y-%m-%d", "en"), print::format_local(local, "%H:%M:%S", "en"),
                     std::move(branch_id), channel_flags(deals_text, combos)};
}

}  // namespace velto::combos
