/*
 * Turns the cached discount text into records or UI views and works out the number a preset
 * applies. Both store readers fetch the same key and use the same parser, then part ways over
 * failure: the record reader folds a failed read or parse into an empty list, while the view
 * reader passes it on as an error.
 */
#include "core/menu/discount_presets.h"

#include "base/json/json.h"
#include "core/menu/catalog_keys.h"
#include "core/store/store.h"
#include "rules/catalog.h"

namespace velto::menu {

json::JsonResult<std::vector<api::Discount>> parse_catalog_discounts(std::string_view text) {
  return json::from_json<std::vector<api::Discount>>(text);
}

double effective_discount_value(const api::Discount& preset) {
  // Tested for presence, not size: a rate of 0 still overrides `value`.
  if (preset.value_rate) return *preset.value_rate;
  if (preset.dtype == "percentage") return static_cast<double>(preset.value) / 100.0;
  return static_cast<double>(preset.value);
}

std::vector<api::Discount> cached_discount_presets(store::Store& store) {
  auto text = store.kv_get(key::discounts);
  // The outer layer is empty when the read failed, the inner one when no entry is stored.
  if (!text || !*text) return {};
  return parse_catalog_discounts(**text).value_or(std::vector<api::Discount>{});
}

Result<std::vector<DiscountView>> list_discounts_core(store::Store& store, std::string_view locale) {
  auto text = store.kv_get(key::discounts);
  if (!text) return fail(std::move(text.error()));
  std::vector<DiscountView> out;
  if (!*text) return out;
  auto presets = parse_catalog_discounts(**text);
  if (!presets) return fail(json::to_velto_error(presets.error()));
  out.reserve(presets->size());
  for (const api::Discount& d : *presets) {
    out.push_back(DiscountView{.id = d.id.to_string(),
                               .name = rules::pick_translation(d.name_translations, d.name, locale),
                               .dtype = d.dtype,
                               .value = effective_discount_value(d),
                               .is_active = d.is_active});
  }
  return out;
}

}  // namespace velto::menu
