/*
 * Pins down which JSON the catalog records accept: the item, its nested records and the add-on
 * records. Each base text below is an object that reads. The tests cut it to an array of a given
 * length, or change one member, and check whether the result still reads, so a rule is tried on
 * its own. Further checks cover the values that defaults leave behind and the list readers, which
 * take a whole list or nothing.
 */
#include "core/menu/full_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"
#include "core/menu/full_addon.h"

namespace velto::menu {
namespace {

using api::test::array_form;
using api::test::with_member;

constexpr const char* kId = "0b7e8f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b";

template <class T>
bool reads(std::string_view text) {
  auto value = json::parse(text);
  // Broken JSON counts as a test failure of its own; otherwise a slip in a test text would pass
  // for a record correctly refused.
  EXPECT_TRUE(value.has_value()) << text;
  // The parse is tested again because EXPECT does not leave the function, and a failed result must
  // not be dereferenced.
  return value && json::from_value<T>(*value).has_value();
}

// The array form of `object` cut to every length from 0 to one value past the table: readable
// exactly from `min` values up to the field count.
template <class T>
void expect_array_lengths(std::string_view object, std::size_t min) {
  constexpr std::size_t n = json::field_count<T>();
  for (std::size_t k = 0; k <= n; ++k) {
    // For the add-on, with 7 fields and a minimum of 6, lengths 0 to 5 must fail while 6 and 7
    // must read.
    EXPECT_EQ(reads<T>(array_form<T>(object, k)), k >= min) << T::json_name << " with " << k << " values";
  }
  std::string longer = array_form<T>(object);
  // Goes in just before the closing bracket. The leading comma needs an array that already holds a
  // value.
  longer.insert(longer.size() - 1, ",null");
  EXPECT_FALSE(reads<T>(longer)) << T::json_name << " with " << n + 1 << " values";
}

// SubRecordValueRules tells the bases apart by address, so the ones it uses must stay separate
// objects.
const std::string kSize = R"({"id":")" + std::string(kId) + R"(","label":"Large","price_override":4500,"is_active":false})";
const std::string kSlot = R"({"id":")" + std::string(kId) +
                          R"(","label":"Milk","label_translations":{"ar":"حليب"},"addon_type":"milk",)"
                          R"("is_required":true,"min_selections":1,"max_selections":2})";
const std::string kStep = R"({"name":"Pour","name_ar":"صب","note":"slowly","note_ar":"ببطء","animation_url":"/a.json"})";
const std::string kRecipe = R"({"ingredient_name":"Milk","ingredient_unit":"ml","size_label":"L","category":"milk",)"
                            R"("org_ingredient_id":"ing-1","quantity_used":"120"})";
const std::string kOptional = R"({"id":")" + std::string(kId) +
                              R"(","name":"Extra shot","name_translations":null,"price":500,"is_active":true,)"
                              R"("ingredient_name":"Espresso","ingredient_unit":"g","org_ingredient_id":"i","quantity_used":9})";
// Holds the four required fields and no others, which makes it both the minimal item and the base
// that ItemValueRules alters.
const std::string kItem = R"({"id":")" + std::string(kId) + R"(","name":"Tea","base_price":1500,"is_active":true})";
const std::string kAddon = R"({"id":")" + std::string(kId) +
                           R"(","name":"Oat","name_translations":null,"addon_type":"milk","default_price":300,"is_active":true,)"
                           R"("ingredients":[]})";
const std::string kIngredient = R"({"ingredient_name":"Oat milk","ingredient_unit":"ml","org_ingredient_id":"o",)"
                                R"("quantity_used":30,"category_slug":"milk"})";

TEST(FullItemTest, ArrayFormsStopWhereTheLastFieldWithoutDefaultStands) {
  // Lists refuse null, so each one is written out for the longer array forms. The closing brace
  // comes off first to let the new members follow.
  std::string full_item = kItem;
  full_item.pop_back();
  full_item += R"(,"allowed_addon_ids":[],"sizes":[],"addon_slots":[],"optional_fields":[],"recipes":[],)"
               R"("recipe_steps":[],"kind":"item"})";
  // The minimum is the place of the last field without a default, not the number of such fields.
  // `is_active` stands ninth in the item's table, so nine values are needed although earlier ones
  // have defaults. An ingredient line has a default for each field and reads even from an empty
  // array.
  expect_array_lengths<FullItem>(full_item, 9);
  expect_array_lengths<FullSize>(kSize, 4);
  expect_array_lengths<FullSlot>(kSlot, 6);
  expect_array_lengths<FullStep>(kStep, 0);
  expect_array_lengths<FullRecipe>(kRecipe, 0);
  expect_array_lengths<FullOptional>(kOptional, 5);
  expect_array_lengths<FullAddon>(kAddon, 6);
  expect_array_lengths<FullAddonIngredient>(kIngredient, 0);
}

TEST(FullItemTest, AMinimalItemTakesEveryDefault) {
  const auto item = read_full_item(*json::parse(kItem));
  ASSERT_TRUE(item.has_value()) << item.error().display();
  // The untouched fields of `want` stand for the defaults, so the comparison also covers what the
  // text leaves out: empty lists, absent optionals and null JSON values.
  FullItem want;
  want.id = *Uuid::parse(kId);
  want.name = "Tea";
  want.base_price = 1500;
  want.is_active = true;
  EXPECT_EQ(*item, want);
}

TEST(FullItemTest, ItemValueRules) {
  // A readable size followed by one without its label. It needs a name of its own because the case
  // table keeps a bare pointer into it, which must stay valid until the loop is done.
  const std::string bad_sizes = "[" + kSize + "," + with_member(kSize, "label", nullptr) + "]";
  struct Case {
    const char* key;
    const char* value;  // nullptr: the key removed
    bool ok;
  };
  // A price must be a JSON integer of 32 bits: 1500.0 fails for its form and 2147483648 for being
  // one too large, while -5 reads, as the sign is not checked. UUIDs read with or without hyphens,
  // in braces or as a urn. `default_milk_addon_id` is plain text, so it takes what `id` would
  // refuse.
  const Case cases[] = {
      {"base_price", "1500.0", false},
      {"base_price", R"("1500")", false},
      {"base_price", "2147483648", false},
      {"base_price", "-5", true},
      {"base_price", nullptr, false},
      {"is_active", "1", false},
      {"is_active", "null", false},
      {"name", "null", false},
      {"id", R"("")", false},
      {"id", R"("0B7E8F3A1C2D4E5F8A9B0C1D2E3F4A5B")", true},
      {"id", R"("{0b7e8f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b}")", true},
      {"id", R"("urn:uuid:0b7e8f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b")", true},
      {"category_id", "null", true},
      {"category_id", R"("")", false},
      {"deleted_at", R"("2025-01-05T10:15:30+02:00")", true},
      {"deleted_at", R"("")", false},
      {"sizes", "null", false},
      {"sizes", "[]", true},
      {"recipes", "null", false},
      {"optional_fields", "null", false},
      {"recipe_steps", "null", false},
      {"addon_slots", "null", false},
      {"name_translations", R"("just text")", true},
      {"description", "null", true},
      {"description", "7", false},
      {"surprise", R"([1,{"x":null}])", true},
      {"kind", R"("COMBO")", true},
      {"default_milk_addon_id", R"("not-a-uuid")", true},
      {"allowed_addon_ids", R"(["a","b"])", true},
      {"allowed_addon_ids", R"(["a",1])", false},
      {"allowed_addon_ids", R"(["a",null])", false},
      // One bad element of a nested list fails the item.
      {"sizes", bad_sizes.c_str(), false},
      {"recipe_steps", R"([{},{"name":null}])", false},
  };
  for (const Case& c : cases) {
    // A null `value` means the key was removed; it is printed as "-" because a null character
    // pointer must not be streamed.
    EXPECT_EQ(reads<FullItem>(with_member(kItem, c.key, c.value)), c.ok) << c.key << " = " << (c.value ? c.value : "-");
  }
  EXPECT_EQ(read_full_item(*json::parse(with_member(kItem, "kind", R"("COMBO")")))->kind, "COMBO");  // held as written
  // A bare string is neither the object form nor the array form.
  EXPECT_FALSE(read_full_item(json::Value("tea")).has_value());
}

TEST(FullItemTest, SubRecordValueRules) {
  struct Case {
    // Serves twice: the text to alter and, by its address, the mark of the type to read it as.
    const std::string* base;
    const char* key;
    const char* value;
    bool ok;
  };
  // The price limits are tried from both sides: 2147483647 is the largest that reads, and
  // -2147483649 is one below the smallest. 150.0 fails like 150.5, since the written form counts
  // and not the value. An open upper bound may be null on a slot, but `min_selections` may not.
  const Case cases[] = {
      {&kSize, "price_override", "4500.0", false},
      {&kSize, "price_override", R"("4500")", false},
      {&kSize, "price_override", "2147483648", false},
      {&kSize, "price_override", "-100", true},
      {&kSize, "is_active", nullptr, false},
      {&kSize, "label", "null", false},
      {&kSize, "label", "3", false},
      {&kSize, "display_order", R"({"any":"thing"})", true},
      {&kSlot, "max_selections", "null", true},
      {&kSlot, "min_selections", "null", false},
      {&kSlot, "label", R"("")", true},
      {&kSlot, "label_translations", "[1,2]", true},
      {&kSlot, "addon_type", nullptr, false},
      {&kStep, "name", "null", false},
      {&kStep, "note", "null", true},
      {&kRecipe, "size_label", "null", true},
      {&kRecipe, "size_label", "4", false},
      {&kRecipe, "org_ingredient_id", "4", false},
      {&kRecipe, "ingredient_name", "null", false},
      {&kRecipe, "quantity_used", R"({"value":2})", true},
      {&kOptional, "ingredient_name", "null", true},
      {&kOptional, "price", "2147483647", true},
      {&kOptional, "price", "-2147483649", false},
      {&kOptional, "price", "150.5", false},
      {&kOptional, "price", "150.0", false},
      {&kOptional, "is_active", nullptr, false},
      {&kOptional, "name", nullptr, false},
      {&kOptional, "id", nullptr, false},
      {&kOptional, "name_translations", nullptr, true},
  };
  for (const Case& c : cases) {
    const std::string text = with_member(*c.base, c.key, c.value);
    bool got = false;
    // These compare addresses, not texts. The last branch takes whatever is left, so a new base
    // needs a branch of its own or it is read as FullOptional.
    if (c.base == &kSize) got = reads<FullSize>(text);
    else if (c.base == &kSlot) got = reads<FullSlot>(text);
    else if (c.base == &kStep) got = reads<FullStep>(text);
    else if (c.base == &kRecipe) got = reads<FullRecipe>(text);
    else got = reads<FullOptional>(text);
    EXPECT_EQ(got, c.ok) << text;
  }

  // What the defaults hold.
  const auto slot = json::from_value<FullSlot>(*json::parse(
      R"({"id":")" + std::string(kId) + R"(","addon_type":"milk","is_required":true,"min_selections":1})"));
  // Stops the test here on failure, as the checks below dereference `slot`.
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->label, std::nullopt);
  EXPECT_TRUE(slot->label_translations.is_null());
  EXPECT_EQ(slot->max_selections, std::nullopt);
  // With no values given, each field keeps its default, so the step equals a default-built one.
  EXPECT_EQ(json::from_value<FullStep>(*json::parse("[]")).value(), FullStep{});
  const auto line = json::from_value<FullRecipe>(*json::parse(R"({"quantity_used":"2.5"})"));
  ASSERT_TRUE(line.has_value());
  // Still the JSON string "2.5": reading the record does not turn a quantity into a number.
  EXPECT_EQ(line->quantity_used, json::Value("2.5"));
  EXPECT_EQ(line->size_label, std::nullopt);
}

TEST(FullItemTest, ListReadersTakeArraysOnlyAndFailWhole) {
  // A default-built value is JSON null. The list readers refuse it, as they do an object; neither
  // counts as an empty list.
  const json::Value null_value;
  EXPECT_FALSE(read_size_list(null_value).has_value());
  EXPECT_FALSE(read_text_list(null_value).has_value());
  EXPECT_FALSE(read_recipe_list(json::Value(json::Object{})).has_value());
  // Stored order is kept: "b" stays ahead of "a".
  EXPECT_EQ(read_text_list(*json::parse(R"(["b","a"])")).value(), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(read_optional_list(*json::parse("[]")).value().empty());
  // Two readable sizes do not save the list from the third, which lacks its label.
  const auto sizes = *json::parse("[" + kSize + "," + kSize + "," + with_member(kSize, "label", nullptr) + "]");
  EXPECT_FALSE(read_size_list(sizes).has_value());
  EXPECT_FALSE(read_addon_slot_list(*json::parse("[" + kSlot + ",\"x\"]")).has_value());
  // The inner array is one step in array form, with more values than a step has fields.
  EXPECT_FALSE(read_recipe_step_list(*json::parse(R"([["a","b","c","d","e","f"]])")).has_value());
}

}  // namespace
}  // namespace velto::menu
