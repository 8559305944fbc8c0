#include "core/text/catalog.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velto::text {
namespace {

TEST(CatalogTest, ArabicWhenAskedAndKnownElseEnglishElseTheKey) {
  EXPECT_EQ(catalog_lookup("en", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("ar-EG", "notif.ready"), "\u0627\u0644\u0637\u0644\u0628 \u062c\u0627\u0647\u0632");
  EXPECT_EQ(catalog_lookup("AR", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("ar", "no.such.key"), "no.such.key");
}

TEST(CatalogTest, AnOverlayTableWinsInItsLanguageAndGoesWithItsGuard) {
  {
    ScopedTextTable texts({{"combo.x", "X"}, {"notif.ready", "Ready!"}}, {{"combo.x", "\u0633"}});
    EXPECT_EQ(catalog_lookup("en", "combo.x"), "X");
    EXPECT_EQ(catalog_lookup("ar", "combo.x"), "\u0633");
    EXPECT_EQ(catalog_lookup("en", "notif.ready"), "Ready!");
    // An Arabic look-up of a key only the English overlay holds falls back to it.
    EXPECT_EQ(catalog_lookup("ar_EG", "notif.ready"), "\u0627\u0644\u0637\u0644\u0628 \u062c\u0627\u0647\u0632");
  }
  EXPECT_EQ(catalog_lookup("en", "combo.x"), "combo.x");
  EXPECT_EQ(catalog_lookup("en", "notif.ready"), "Order ready");
}

TEST(CatalogTest, PluralKeysFollowTheLanguagesCategoriesAndFallBackToTheBareKey) {
  ScopedTextTable texts({{"k_one", "one"}, {"k_other", "other"}, {"bare", "bare"}},
                        {{"k_zero", "ar0"}, {"k_two", "ar2"}, {"k_few", "ar-few"}, {"k_many", "ar-many"}});
  struct Case {
    const char* locale;
    std::int64_t count;
    const char* text;
  };
  for (const Case& c : {Case{"en", 1, "one"}, Case{"en", 2, "other"}, Case{"en", -1, "one"}, Case{"en", 0, "other"},
                        Case{"fr", 1, "one"}, Case{"ar", 0, "ar0"}, Case{"ar", 2, "ar2"}, Case{"ar-EG", 5, "ar-few"},
                        Case{"ar", 11, "ar-many"},
                        // Arabic "one" and "other" have no Arabic text here: the English plural key
                        // of the Arabic category is used.
                        Case{"ar", 1, "one"}, Case{"ar", 100, "other"},
                        Case{"en", INT64_MIN, "other"}}) {
    EXPECT_EQ(catalog_lookup_plural(c.locale, "k", c.count), c.text) << c.locale << " " << c.count;
  }
  EXPECT_EQ(catalog_lookup_plural("en", "bare", 3), "bare");
  EXPECT_EQ(catalog_lookup_plural("en", "missing", 3), "missing");
}

}  // namespace
}  // namespace velto::text
