/*
 * Turns the JSON lists nested in a cached item into typed vectors. Each reader hands its value to
 * json::from_value, and the element type alone decides what is accepted, through the field table
 * that the record declares in the header.
 */
#include "core/menu/item_sub_records.h"

namespace velto::menu {

json::JsonResult<std::vector<FullSize>> read_size_list(const json::Value& value) {
  return json::from_value<std::vector<FullSize>>(value);
}

json::JsonResult<std::vector<FullSlot>> read_addon_slot_list(const json::Value& value) {
  return json::from_value<std::vector<FullSlot>>(value);
}

json::JsonResult<std::vector<FullStep>> read_recipe_step_list(const json::Value& value) {
  return json::from_value<std::vector<FullStep>>(value);
}

json::JsonResult<std::vector<FullRecipe>> read_recipe_list(const json::Value& value) {
  return json::from_value<std::vector<FullRecipe>>(value);
}

json::JsonResult<std::vector<FullOptional>> read_optional_list(const json::Value& value) {
  return json::from_value<std::vector<FullOptional>>(value);
}

json::JsonResult<std::vector<std::string>> read_text_list(const json::Value& value) {
  return json::from_value<std::vector<std::string>>(value);
}

}  // namespace velto::menu

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::menu {
// A table that gains or loses an entry stops the build here. The order matters as much as the
// count, since array-form records are read by position, and these checks do not cover it.
static_assert(json::field_count<FullSize>() == 4);
static_assert(json::field_count<FullSlot>() == 7);
static_assert(json::field_count<FullStep>() == 5);
static_assert(json::field_count<FullRecipe>() == 6);
static_assert(json::field_count<FullOptional>() == 9);
}  // namespace velto::menu
