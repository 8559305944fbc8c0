// The host's tests run in a QGuiApplication of their own on the offscreen platform (the engine of
// the registration tests needs one); the processes they start choose their platform themselves.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
