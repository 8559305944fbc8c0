// The categories notifier through the real libvelto_core.so (the real-core harness): a teller
// signed in through the bridge, the fake cloud's menu fetched, and the notifier's rows are the
// menu's categories in the catalog's order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "order/categories_notifier.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::order {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::RealCore;

// Builds one category's JSON by joining strings. The id and name go in unescaped, so they must
// hold no quotes or backslashes.
std::string category(const char* id, const char* name, int order, bool active) {
  return std::string(R"({"id":")") + id + R"(","org_id":")" + RealCore::kOrg + R"(","name":")" + name +
         R"(","display_order":)" + std::to_string(order) + R"(,"is_active":)" + (active ? "true" : "false") +
         R"(,"image_url":null,"name_translations":{},"created_at":"2025-03-01T10:00:00Z","updated_at":"2025-03-01T10:00:00Z"})";
}

using ::velto::ui::testing::settle_until;

TEST(CategoriesRealCore, TheNotifierShowsTheFakeCloudsMenuCategories) {
  RealCore real;
  // The order matters: the core must run before the teller signs in, and the menu must be served
  // before the notifier's first read. Each step is an ASSERT, since the later ones mean nothing
  // without it.
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  ASSERT_TRUE(real.serve_menu("[" + category("4a000000-0000-4000-8000-000000000001", "Drinks", 1, true) + "," +
                              category("4a000000-0000-4000-8000-000000000002", "Desserts", 2, true) + "]"))
      << real.last_error().toStdString();

  CategoriesNotifier notifier(real.core());
  // The read starts in the constructor and ends later, so the rows are looked at only once
  // `loading` is false.
  ASSERT_TRUE(settle_until([&] { return !notifier.loading(); }));
  // The streamed text is evaluated only when the check fails, so the error is dereferenced only
  // when there is one.
  ASSERT_FALSE(notifier.error()) << notifier.error()->text_form().toStdString();
  const auto& rows = notifier.categories()->rows();
  // An ASSERT, because the lines below index rows 0 and 1.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].id, QStringLiteral("4a000000-0000-4000-8000-000000000001"));
  EXPECT_EQ(rows[0].name, QStringLiteral("Drinks"));
  EXPECT_EQ(rows[1].name, QStringLiteral("Desserts"));
  EXPECT_FALSE(notifier.empty());
}
#else
// Keeps the test's name in builds without the core library, where it reports as skipped.
TEST(CategoriesRealCore, TheNotifierShowsTheFakeCloudsMenuCategories) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::order
