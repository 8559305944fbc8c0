// The main of the UI's C++ tests: a GUI application on the offscreen platform with the kit's fonts
// only (no system font to fall back on), started as the program starts (frame/start_up.h).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "frame/start_up.h"
#include "ui_test_support.h"

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  if (!velto::ui::frame::start_up()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
