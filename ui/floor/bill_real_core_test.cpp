// The bill page's refusals through the real libvelto_core.so (the real-core harness): a void the
// core refuses (the user is denied voids) shows the core's words in the language of the screen,
// Arabic on an Arabic screen and English on an English one, never the refusal's English detail.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/toasts.h"
#include "floor/bill_models.h"
#include "frame/providers.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::floor {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::has_arabic;
using ::velto::ui::testing::RealCore;
using ::velto::ui::testing::settle_until;

TEST(BillRealCore, ARefusedVoidSpeaksTheScreensLanguage) {
  for (const char* language : {"ar", "en"}) {
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(language)).valid());
    ASSERT_TRUE(real.sign_in("waiter", R"([{"resource":"orders","action":"void","granted":false}])"))
        << real.last_error().toStdString();
    frame::SharedState shared;
    order::OrderNotifier order(real.core(), &shared);
    BillModel bill;
    bill.set_order(&order);
    bill.set_ticket_id(QStringLiteral("6d000000-0000-4000-8000-000000000001"));
    QSignalSpy closed(&bill, &BillModel::closeRequested);
    const auto before = AppToastNotifier::instance()->current();
    bill.voidBill(QStringLiteral("Mistake"));
    ASSERT_TRUE(settle_until([&] { return closed.count() == 1; })) << language;
    const auto toast = AppToastNotifier::instance()->current();
    ASSERT_TRUE(toast.has_value()) << language;
    EXPECT_NE(before ? before->id : -1, toast->id) << language;
    EXPECT_EQ(has_arabic(toast->message), QLatin1String(language) == QLatin1String("ar")) << toast->message.toStdString();
    EXPECT_FALSE(toast->message.contains(QStringLiteral("orders.void"))) << toast->message.toStdString();
    AppToastNotifier::instance()->dismiss(toast->id);
  }
}
#else
TEST(BillRealCore, ARefusedVoidSpeaksTheScreensLanguage) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::floor
