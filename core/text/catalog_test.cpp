#include "core/text/catalog.h"

#include <gtest/gtest.h>

namespace velto::text {
namespace {

TEST(CatalogTest, ArabicWhenAskedAndKnownElseEnglishElseTheKey) {
  EXPECT_EQ(catalog_lookup("en", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("ar-EG", "notif.ready"), "\u0627\u0644\u0637\u0644\u0628 \u062c\u0627\u0647\u0632");
  EXPECT_EQ(catalog_lookup("AR", "notif.ready"), "Order ready");
  EXPECT_EQ(catalog_lookup("ar", "no.such.key"), "no.such.key");
}

}  // namespace
}  // namespace velto::text
