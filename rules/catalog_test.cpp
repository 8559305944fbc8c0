/*
 * Feeds JSON text through the catalog readers and checks both what a readable view holds and which
 * inputs give no view at all. The small helpers parse the text and wrap it as the "pricing" member
 * of an entry, so most cases spell out the pricing document alone. Cases that need an entry
 * without that member, or one that is no object, call the readers directly. The last test covers
 * the choice of translation and its fallbacks.
 */
#include "rules/catalog.h"

#include <gtest/gtest.h>

namespace velto::rules {
namespace {

// A fixture that does not parse is recorded as a failure with its text, and the test carries on
// with a default value instead of dereferencing an empty result.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : json::Value();
}

// The entry has an id of its own, "entry", so a test expecting "latte" also proves that the view's
// id is read from inside "pricing".
std::optional<ItemView> item(std::string_view pricing) {
  return read_item_pricing(parse(std::string(R"({"id":"entry","pricing":)") + std::string(pricing) + "}"));
}

std::optional<OptionView> option(std::string_view pricing) {
  return read_catalog_pricing(parse(std::string(R"({"pricing":)") + std::string(pricing) + "}"));
}

TEST(CatalogPricing, ReadsItemViews) {
  const auto only_id = item(R"({"id":"latte"})");
  ASSERT_TRUE(only_id);
  // Comparing the whole view checks that every field other than the id keeps its default.
  EXPECT_EQ(*only_id, ItemView{.id = "latte"});

  // Object and array records are mixed on purpose: `["L",450,true]` stops before `branch_price`,
  // and `["M"]` gives only the required size label. The nested "extra" member must be skipped
  // whole.
  const auto full = item(R"({
    "id":"latte","branch_price":null,"default_recipe_size":"M","extra":{"deep":[null,{"x":1}]},
    "sizes":[{"label":"S","price":350},{"label":"M","price":400,"is_active":true,"branch_price":380},["L",450,true]],
    "recipe":[{"size_label":"M","category":"milk","ingredient_id":"whole"},["M"]],
    "bases":[{"ingredient_id":"whole","candidates":[{"option_id":"o1","name":"Whole","kind":"milk_type","price":0,"group_id":null}]}],
    "optionals":[{"id":"shot","price":50,"size_label":"L"}],
    "groups":[{"id":"g1","options":[{"id":"o1","price":10}]},{"id":"g2","min":2,"is_required":true,"effect":"swaps",
              "legacy_type":"milk_type","included":[],"options":[]}]})");
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->branch_price);
  EXPECT_EQ(full->default_recipe_size, "M");
  ASSERT_EQ(full->sizes.size(), 3u);
  EXPECT_FALSE(full->sizes[0].is_active);
  EXPECT_EQ(full->sizes[1].branch_price, 380);
  EXPECT_EQ(full->sizes[2], (SizeView{"L", 450, true, std::nullopt}));
  EXPECT_EQ(full->recipe[1], (RecipeLine{"M", std::nullopt, std::nullopt}));
  EXPECT_EQ(full->bases[0].candidates[0].kind, "milk_type");
  EXPECT_EQ(full->optionals[0].size_label, "L");
  // The first group gives only its id and options, so the checks below pin the defaults; the
  // second has `included` as an empty list, which must stay distinct from an absent one.
  const GroupView& plain = full->groups[0];
  EXPECT_EQ(plain.effect, "");
  EXPECT_EQ(plain.min, 0);
  EXPECT_FALSE(plain.is_required || plain.legacy_type || plain.included);
  EXPECT_FALSE(plain.options[0].is_default || plain.options[0].is_active);
  ASSERT_TRUE(full->groups[1].included);
  EXPECT_TRUE(full->groups[1].included->empty());

  // The largest int64 still reads; the list of bad inputs in the next test holds the number one
  // above it.
  const auto max_price = item(R"({"id":"x","branch_price":9223372036854775807})");
  ASSERT_TRUE(max_price);
  EXPECT_EQ(max_price->branch_price, INT64_MAX);
  EXPECT_EQ(item(R"(["x"])"), ItemView{.id = "x"});
}

TEST(CatalogPricing, DropsUnreadableItemViews) {
  EXPECT_FALSE(read_item_pricing(parse(R"({"id":"x"})")));
  EXPECT_FALSE(read_item_pricing(parse(R"("not an object")")));
  // One bad value deep inside, such as an option's price, must cost the whole view. 250.0 and 1e3
  // are whole numbers in value but fail for their notation, and the last array fails with nine
  // values for eight fields.
  for (const char* bad : {
           "null", "true", "12", R"("text")", "[]", R"({})", R"({"branch_price":1})",
           R"({"id":"x","sizes":null})", R"({"id":"x","branch_price":12.5})",
           R"({"id":"x","branch_price":9223372036854775808})", R"({"id":"x","groups":[{"id":"g","min":1.0}]})",
           R"({"id":"x","groups":[{"id":"g","effect":null}]})", R"({"id":"x","groups":[{"id":"g","is_required":null}]})",
           R"({"id":"x","groups":[{"id":"g","options":[{"id":"o","price":250.0}]}]})",
           R"({"id":"x","sizes":[{"label":"S","price":1e3}]})",
           R"(["x",null,[],null,[],[],[],[],"extra"])", R"({"id":"x","recipe":[{"category":"milk"}]})",
       }) {
    EXPECT_FALSE(item(bad)) << bad;
  }
}

TEST(CatalogPricing, ReadsOptionViews) {
  const auto bare = option(R"({"id":"oat","name":"Oat","kind":"milk_type","price":60})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->group_id || bare->effect || bare->swap_category_id || bare->swap_category_slug || bare->replaces);
  EXPECT_TRUE(bare->ingredients.empty() && bare->sized.empty());

  // In array form the values follow the field table, so "i-x" is the id, "X" the name and "g" the
  // unit. The object beside it leaves the id out, which reads as none.
  const auto full = option(R"({"id":"oat","name":"Oat","kind":"milk","price":60,"group_id":"g","effect":"swaps",
      "swap_category_id":"c9","swap_category_slug":"milk","replaces":{"id":"i-oat","name":"Oat milk","unit":"ml"},
      "ingredients":[{"name":"Oat milk","unit":"ml"},["i-x","X","g"]],
      "sized":[{"size_label":"L","id":"i-oat","name":"Oat milk L","unit":"ml","note":"skipped"}]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->replaces, (IngredientRef{"i-oat", "Oat milk", "ml"}));
  EXPECT_EQ(full->ingredients[0], (IngredientLine{std::nullopt, "Oat milk", "ml"}));
  EXPECT_EQ(full->ingredients[1], (IngredientLine{"i-x", "X", "g"}));
  EXPECT_EQ(full->sized[0].name, "Oat milk L");

  // The first five each lack one required field, at the top level or in a nested record; the last
  // gives null to a list that may be absent but not null.
  for (const char* bad : {R"({"id":"o","name":"O","kind":"k"})", R"({"id":"o","name":"O","price":1})",
                          R"({"id":"o","kind":"k","price":1})",
                          R"({"id":"o","name":"O","kind":"k","price":1,"replaces":{"name":"n","unit":"u"}})",
                          R"({"id":"o","name":"O","kind":"k","price":1,"sized":[{"size_label":"L","name":"n","unit":"u"}]})",
                          R"({"id":"o","name":"O","kind":"k","price":1,"ingredients":null})"}) {
    EXPECT_FALSE(option(bad)) << bad;
  }
  EXPECT_FALSE(read_catalog_pricing(parse(R"({"id":"o"})")));
}

TEST(CatalogPricing, PicksTranslations) {
  // "fr" is empty and "de" is a number, so neither counts as a text and both locales end at "en".
  const json::Value t = parse(R"({"ar":"عربي","en":"English","fr":"","de":3,"pt_BR":"Português"})");
  struct Case {
    const char* locale;
    const char* expected;
  };
  // Keys match exactly: "pt_BR" is found, but "pt-BR" tries "pt-BR" and then "pt", finds neither
  // and gets the English text.
  const Case cases[] = {{"ar_EG", "عربي"}, {"ar-EG", "عربي"}, {"ar", "عربي"},       {"fr", "English"},
                        {"de", "English"}, {"pt_BR", "Português"}, {"pt-BR", "English"}, {"", "English"}};
  for (const Case& c : cases) EXPECT_EQ(pick_translation(t, "fallback", c.locale), c.expected) << c.locale;
  // With no usable "en" either, the caller's fallback is returned; the same holds when the
  // translations are an array or a default value rather than an object.
  EXPECT_EQ(pick_translation(parse(R"({"fr":""})"), "fallback", "fr"), "fallback");
  EXPECT_EQ(pick_translation(parse(R"(["en"])"), "fallback", "en"), "fallback");
  EXPECT_EQ(pick_translation(json::Value(), "fallback", "en"), "fallback");
}

}  // namespace
}  // namespace velto::rules
