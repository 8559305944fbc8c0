#include "design_system/motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "design_system/theme.h"
#include "ui_test_support.h"

namespace velto::ui {
namespace {

TEST(Springs, DampingFollowsTheRatioAndSettles) {
  const std::pair<SpringSpec, double> specs[] = {{kSpringSheet, 0.9}, {kSpringPress, 0.72}, {kSpringBouncy, 0.5}};
  for (const auto& [spec, ratio] : specs) {
    EXPECT_NEAR(spec.damping, ratio * 2 * std::sqrt(spec.mass * spec.stiffness), 1e-12);
    const SpringState start = spring_at(spec, 1, 0, 0);
    EXPECT_DOUBLE_EQ(start.offset, 1);
    EXPECT_NEAR(start.velocity, 0, 1e-12);
    EXPECT_LT(std::fabs(spring_at(spec, 1, 0, 2.0).offset), 1e-3);
  }
  // The bouncy spring overshoots; the sheet spring barely does.
  double lowest = 1;
  for (double t = 0; t < 1; t += 0.001) lowest = std::min(lowest, spring_at(kSpringBouncy, 1, 0, t).offset);
  EXPECT_LT(lowest, -0.1);
}

TEST(Springs, ValueRunsOnTheAnimationClock) {
  ManualAnimationClock clock;
  SpringValue v;
  v.setValue(1.0);
  v.setTarget(0.97);
  EXPECT_TRUE(v.running());
  EXPECT_DOUBLE_EQ(v.value(), 1.0);  // nothing moves until the clock does
  clock.advance(48);
  const double early = v.value();
  EXPECT_LT(early, 1.0);
  EXPECT_GT(early, 0.97);
  // Retargeting mid-flight starts from the current value and velocity: no jump.
  v.setTarget(1.0);
  EXPECT_DOUBLE_EQ(v.value(), early);
  clock.advance(2000);
  EXPECT_FALSE(v.running());
  EXPECT_DOUBLE_EQ(v.value(), 1.0);
}

TEST(Preferences, ThemeAndMotionChoicesReadExactlyAndWriteEveryTime) {
  EXPECT_EQ(parse_theme_choice(QStringLiteral("dark")), ThemeChoice::dark);
  EXPECT_EQ(parse_theme_choice(QStringLiteral("Dark")), ThemeChoice::light);
  EXPECT_EQ(parse_theme_choice(std::nullopt), ThemeChoice::light);
  EXPECT_EQ(parse_theme_choice(QStringLiteral("system")), ThemeChoice::system);
  EXPECT_EQ(parse_motion_choice(QStringLiteral("reduced")), MotionChoice::reduced);
  EXPECT_EQ(parse_motion_choice(QStringLiteral("slow")), MotionChoice::full);

  MemoryPreferenceStore store;
  store.write("velto.theme", "system");
  store.write("velto.motion", "reduced");
  Platform::instance()->setDark(true);
  Theme::instance()->init(&store);
  Motion::instance()->init(&store);
  EXPECT_TRUE(Theme::instance()->dark());  // system follows the platform
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::dark());
  EXPECT_TRUE(Motion::instance()->reduced());

  const int writes = store.writes();
  Theme::instance()->setChoice(ThemeChoice::system);
  EXPECT_EQ(store.writes(), writes + 1);  // the same choice is written again
  Motion::instance()->setChoice(MotionChoice::system);
  EXPECT_FALSE(Motion::instance()->reduced());
  Platform::instance()->setReduceMotion(true);
  EXPECT_TRUE(Motion::instance()->reduced());
  EXPECT_EQ(*store.read("velto.motion"), "system");

  Platform::instance()->setDark(false);
  Platform::instance()->setReduceMotion(false);
  Theme::instance()->init(nullptr);
  Motion::instance()->init(nullptr);
  EXPECT_FALSE(Theme::instance()->dark());
}

TEST(Preferences, ThemeChangeBlendsOverTwoHundredMilliseconds) {
  ManualAnimationClock clock;
  Theme::instance()->init(nullptr);
  Theme::instance()->setChoice(ThemeChoice::dark);
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::light());
  clock.advance(100);
  EXPECT_NE(Theme::instance()->colors(), VeltoColors::light());
  EXPECT_NE(Theme::instance()->colors(), VeltoColors::dark());
  clock.advance(150);
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::dark());
  Theme::instance()->init(nullptr);
}

}  // namespace
}  // namespace velto::ui
