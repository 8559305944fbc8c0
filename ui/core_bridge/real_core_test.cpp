// The stubs through the real libvelto_core.so of the build tree, on a store in a temporary
// folder: free functions, texts in English and Arabic, a refused call's text, calls in flight, and
// the end of the core as the program ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_preload.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/ui_text.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::core_bridge {
namespace {

using testing::wait;

class RealCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
    ASSERT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)));
  }
  void TearDown() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
  }
  CoreHandle start() {
    VeltoConfig config;
    config.base_url = QStringLiteral("http://127.0.0.1:9");
    config.environment = QStringLiteral("test");
    config.db_path = dir_.filePath(QStringLiteral("velto.db"));
    config.locale = QStringLiteral("en");
    auto made = wait(VeltoCore::start(config));
    EXPECT_TRUE(made && made->ok()) << (made && made->error() ? made->error()->text_form().toStdString() : "");
    return VeltoCore::current();
  }

  QTemporaryDir dir_;
};

TEST_F(RealCoreTest, FreeFunctions) {
  Reply<QString> hello = api::hello(QStringLiteral("Ana"));
  ASSERT_TRUE(hello.ok());
  EXPECT_TRUE(hello.value().contains(QStringLiteral("Ana"))) << hello.value().toStdString();
  Reply<QString> version = api::core_version();
  ASSERT_TRUE(version.ok());
  EXPECT_FALSE(version.value().isEmpty());
  EXPECT_TRUE(api::ffi_surface_version().ok());
}

TEST_F(RealCoreTest, TextsFollowTheCoresLanguage) {
  const CoreHandle core = start();
  const VeltoError not_signed_in = VeltoError::unauthenticated(QStringLiteral("not signed in"));
  EXPECT_EQ(human_message(not_signed_in, &core_tr), QStringLiteral("Sign in first."));
  EXPECT_EQ(human_message(VeltoError::transient(QString()), &core_tr), QStringLiteral("Network problem, please try again."));
  EXPECT_EQ(api::is_rtl(core).value(), false);
  // The store's refusals on a full or read-only disk, in the core's words (core/store/store_test.cpp).
  const VeltoError full = VeltoError::internal(QStringLiteral("db: database or disk is full"));
  const VeltoError read_only = VeltoError::internal(QStringLiteral("db: attempt to write a readonly database"));
  EXPECT_EQ(UiText::of_error(full).resolve(&core_tr),
            QStringLiteral("The terminal's storage is full: nothing was saved. Free space, then try again."));
  EXPECT_EQ(UiText::of_error(read_only).resolve(&core_tr),
            QStringLiteral("The terminal's storage is read-only: nothing was saved. Have it made writable, then try again."));

  ASSERT_TRUE(api::set_locale(core, QStringLiteral("ar")).ok());
  EXPECT_EQ(api::is_rtl(core).value(), true);
  EXPECT_EQ(human_message(not_signed_in, &core_tr), QString::fromUtf8("سجّل الدخول أولًا."));
  EXPECT_EQ(UiText::of_key(QStringLiteral("err.generic")).resolve(&core_tr), QString::fromUtf8("حدث خطأ ما."));
  EXPECT_EQ(UiText::of_error(full).resolve(&core_tr),
            QString::fromUtf8("ذاكرة تخزين الجهاز ممتلئة: لم يُحفظ شيء. أفرغ مساحة، ثم حاول مرة أخرى."));
  EXPECT_EQ(UiText::of_error(read_only).resolve(&core_tr),
            QString::fromUtf8("ذاكرة تخزين الجهاز للقراءة فقط: لم يُحفظ شيء. اطلب جعلها قابلة للكتابة، ثم حاول مرة أخرى."));
  EXPECT_EQ(human_message(VeltoError::forbidden(QStringLiteral("orders"), QStringLiteral("void")), &core_tr),
            QString::fromUtf8("ليس لديك صلاحية للقيام بذلك."));
}

TEST_F(RealCoreTest, TheLanguageCodeAndTheKitchenRoutingModeBeforeSignIn) {
  const CoreHandle core = start();
  EXPECT_EQ(api::locale(core).value(), QStringLiteral("en"));
  ASSERT_TRUE(api::set_locale(core, QStringLiteral("ar-EG")).ok());
  EXPECT_EQ(api::locale(core).value(), QStringLiteral("ar-EG"));
  // The branch's settings need a session's branch.
  auto mode = wait(api::kitchen_routing_mode(core));
  ASSERT_TRUE(mode && mode->error());
  EXPECT_EQ(mode->error()->kind, VeltoError::Kind::Unauthenticated) << mode->error()->text_form().toStdString();
}

TEST_F(RealCoreTest, PortCallsBeforeSignIn) {
  const CoreHandle core = start();
  auto categories = wait(api::list_categories(core));
  ASSERT_TRUE(categories);
  ASSERT_TRUE(categories->ok()) << (categories->error() ? categories->error()->text_form().toStdString() : "");
  EXPECT_TRUE(categories->value().isEmpty());

  auto refresh = wait(api::refresh_catalog(core));
  ASSERT_TRUE(refresh && refresh->error());
  EXPECT_EQ(refresh->error()->kind, VeltoError::Kind::Unauthenticated);
  EXPECT_EQ(UiText::of_error(*refresh->error()).resolve(&core_tr), QStringLiteral("Sign in first."));

  // Twenty calls in flight, each answered on its own port.
  QList<QFuture<Reply<QList<CategoryView>>>> listed;
  for (int i = 0; i < 10; ++i) listed.append(api::list_categories(core));
  QList<QFuture<Reply<qint64>>> bills;
  for (int i = 0; i < 10; ++i) bills.append(api::cart_bill_so_far_minor(core, QStringLiteral("table-%1").arg(i), i));
  EXPECT_EQ(CoreBridge::instance().open_ports(), 20u);
  for (auto& f : listed) {
    auto r = wait(f);
    ASSERT_TRUE(r && r->ok());
  }
  for (int i = 0; i < 10; ++i) {
    auto r = wait(bills[i]);
    ASSERT_TRUE(r);
    // The bill so far answers for its own table: a failure or its own figure, never another call's.
    if (r->ok()) {
      EXPECT_EQ(r->value(), i);
    }
  }
  EXPECT_EQ(CoreBridge::instance().open_ports(), 0u);
}

// The program's start loads the core ahead on a thread of its own; init then takes that library
// (waiting for the load) and checks it as it checks one it loads itself. A suite of its own: the
// preload is the process's first.
TEST(CorePreloadTest, InitTakesThePreloadedCoreAndStillRefusesAMissingOne) {
  VeltoCore::stop();
  CoreBridge::instance().reset_for_testing();
  preload_core_library(QStringLiteral(VELTO_CORE_LIBRARY_PATH));
  // A path the preload did not load is refused as before.
  auto missing = CoreBridge::instance().init(QStringLiteral("/nonexistent/dir/libvelto_core.so"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind, Fault::Kind::load);
  EXPECT_EQ(CoreBridge::instance().library(), nullptr);

  ASSERT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)));
  ASSERT_NE(CoreBridge::instance().library(), nullptr);
  Reply<QString> hello = api::hello(QStringLiteral("Ana"));
  ASSERT_TRUE(hello.ok());
  EXPECT_TRUE(hello.value().contains(QStringLiteral("Ana")));
  // A second preload does nothing; the library stays the one init took.
  const CoreLibrary* taken = CoreBridge::instance().library();
  preload_core_library(QStringLiteral("/nonexistent/dir/libvelto_core.so"));
  wait_for_core_preload();
  EXPECT_EQ(CoreBridge::instance().library(), taken);
  CoreBridge::instance().reset_for_testing();
}

// The program's last step ends the core whatever still holds a handle on it: a copy kept here,
// and one in the handler of a call whose answer no event loop takes any more. The store is
// closed when it returns (its write-ahead log folded back and gone), and the handle is gone too.
TEST_F(RealCoreTest, TheEndForExitEndsTheCoreWhateverHoldsItsHandle) {
  const CoreHandle core = start();
  ASSERT_TRUE(core.valid());
  ASSERT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("velto.db-wal"))));
  bool answered = false;
  api::list_categories(core).then(QtFuture::Launch::Sync, [core, &answered](const Reply<QList<CategoryView>>&) {
    answered = true;
  });
  EXPECT_TRUE(VeltoCore::end_for_exit(std::chrono::seconds(20)));
  EXPECT_FALSE(answered);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("velto.db-wal"))));
  const Reply<bool> after = api::is_rtl(core);
  ASSERT_FALSE(after.ok());
}

}  // namespace
}  // namespace velto::ui::core_bridge
