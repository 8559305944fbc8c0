#include "core/text/list_orderings.h"

namespace velto::text {

void sort_floor_table_rows(std::vector<json::Value>& rows) {
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const json::Value& row : rows) {
    const json::Value* label = row.find("label");
    const std::string* text = label != nullptr ? label->as_string() : nullptr;
    keys.push_back(text != nullptr ? folded_key(*text) : std::string());
  }
  stable_sort_by_keys(rows, std::move(keys), std::less<>());
}

int addon_type_rank(std::string_view type) {
  if (type == "milk_type") return 0;
  if (type == "coffee_type") return 1;
  if (type == "extra") return 3;
  return 2;
}

void sort_addon_types(std::vector<std::string>& types) {
  std::stable_sort(types.begin(), types.end(), [](const std::string& a, const std::string& b) {
    const int ra = addon_type_rank(a);
    const int rb = addon_type_rank(b);
    if (ra != rb) return ra < rb;
    return a < b;
  });
}

}  // namespace velto::text
