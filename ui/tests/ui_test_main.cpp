// The main of the UI's C++ tests: a GUI application on the offscreen platform with the kit's fonts
// only (no system font to fall back on), started as the program starts (frame/start_up.h). A toast
// a test left standing is put away when it ends, so no later test's window shows it, and texts a
// test looked up its own way (a provider of its own, or none) are the core's again for the next.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "design_system/toasts.h"
#include "frame/start_up.h"
#include "ui_test_support.h"

namespace {

class LeaveNothingBehind : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    auto* toasts = velto::ui::AppToastNotifier::instance();
    for (int i = 0; i < 16 && toasts->current(); ++i) toasts->dismiss(toasts->current()->id);
    velto::ui::frame::use_core_texts();
  }
};

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_fixed_test_environment();
  QGuiApplication app(argc, argv);
  if (!velto::ui::frame::start_up()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeaveNothingBehind);
  return RUN_ALL_TESTS();
}
