// The main of the UI's C++ tests: a GUI application on the offscreen platform with the kit's fonts only.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "design_system/typography.h"
#include "ui_test_support.h"

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  QGuiApplication app(argc, argv);
  velto::ui::load_bundled_fonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
