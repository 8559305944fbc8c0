/*
 * Checks springs, curves and stored choices against exact numbers, moving the animation clock by
 * hand so that no test waits for real time. Tests that run an animation make the manual clock
 * first, then advance it and read the value. Theme, Motion and Platform are singletons shared by
 * the whole process, so the preference tests put them back to their defaults before they end.
 */
#include "design_system/motion.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The bouncy spring decays slowest, yet its envelope after two seconds is about exp(-22.8),
    // far below the bound.
    EXPECT_LT(std::fabs(spring_at(spec, 1, 0, 2.0).offset), 1e-3);
  }
  // The bouncy spring overshoots; the sheet spring barely does.
  double lowest = 1;
  // With a ratio of 0.5 the first swing goes about 0.16 past the target, so -0.1 leaves some room.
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
  // At 48 ms the press spring still has about 61% of its 0.03 offset, so the value is near 0.988.
  clock.advance(48);
  const double early = v.value();
  EXPECT_LT(early, 1.0);
  EXPECT_GT(early, 0.97);
  // Retargeting mid-flight starts from the current value and velocity: no jump.
  v.setTarget(1.0);
  EXPECT_DOUBLE_EQ(v.value(), early);
  clock.advance(2000);
  EXPECT_FALSE(v.running());
  // Exact equality holds because tick snaps to the target at rest.
  EXPECT_DOUBLE_EQ(v.value(), 1.0);
}

TEST(Curves, EndsAreExactEaseInIsEaseOutFlippedAndOvershootPassesOne) {
  for (const Curve c : {Curve::easeOut, Curve::easeIn, Curve::easeInOut, Curve::standard, Curve::overshoot,
                        Curve::flightX, Curve::settleRing, Curve::settleCheck}) {
    EXPECT_EQ(curve_value(c, 0), 0);
    EXPECT_EQ(curve_value(c, 1), 1);
    EXPECT_EQ(curve_value(c, -3), 0);
    EXPECT_EQ(curve_value(c, 7), 1);
  }
  double peak = 0;
  // The ends are left out: every curve meets the diagonal there, and the strict comparison with t
  // would fail.
  for (double t = 0.01; t < 1; t += 0.01) {
    EXPECT_NEAR(curve_value(Curve::easeIn, t), 1 - curve_value(Curve::easeOut, 1 - t), 1e-9) << t;
    EXPECT_GT(curve_value(Curve::easeOut, t), t) << t;  // ease-out runs ahead of the clock
    peak = std::max(peak, curve_value(Curve::overshoot, t));
  }
  // The overshoot curve peaks near 1.098.
  EXPECT_GT(peak, 1.05);
  // Symmetric curves meet the diagonal in the middle.
  EXPECT_NEAR(curve_value(Curve::easeInOut, 0.5), 0.5, 1e-9);
  EXPECT_EQ(curve_from_name(u"overshoot"), Curve::overshoot);
  EXPECT_EQ(curve_from_name(u"bounce"), std::nullopt);
  EXPECT_DOUBLE_EQ(Motion::instance()->curve(QStringLiteral("nonsense"), 0.3), 0.3);
}

TEST(Springs, SpringToStartsWithTheGivenVelocity) {
  ManualAnimationClock clock;
  SpringValue v;
  v.setSpec(QStringLiteral("sheet"));
  v.setValue(100);
  // The positive velocity points away from the target 0: after 48 ms the value has risen to about
  // 123 before it turns back.
  v.springTo(0, 2000);  // released while still moving down
  clock.advance(48);
  EXPECT_GT(v.value(), 100);  // it keeps going first
  clock.advance(3000);
  EXPECT_DOUBLE_EQ(v.value(), 0);
  v.springTo(0, 0);  // already there: nothing runs
  EXPECT_FALSE(v.running());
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
  // Set before init, so the stored "system" already resolves to dark when the theme is read.
  Platform::instance()->setDark(true);
  Theme::instance()->init(&store);
  Motion::instance()->init(&store);
  EXPECT_TRUE(Theme::instance()->dark());  // system follows the platform
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::dark());
  EXPECT_TRUE(Motion::instance()->reduced());

  // Counted after init, so that only the write of setChoice shows in the difference.
  const int writes = store.writes();
  Theme::instance()->setChoice(ThemeChoice::system);
  EXPECT_EQ(store.writes(), writes + 1);  // the same choice is written again
  Motion::instance()->setChoice(MotionChoice::system);
  EXPECT_FALSE(Motion::instance()->reduced());
  // No call to Motion here: the platform's signal alone must refresh the flag.
  Platform::instance()->setReduceMotion(true);
  EXPECT_TRUE(Motion::instance()->reduced());
  EXPECT_EQ(*store.read("velto.motion"), "system");

  Platform::instance()->setDark(false);
  Platform::instance()->setReduceMotion(false);
  Theme::instance()->init(nullptr);
  // Drops Motion's pointer to the local store before the store goes out of scope.
  Motion::instance()->init(nullptr);
  EXPECT_FALSE(Theme::instance()->dark());
}

TEST(Preferences, ThemeChangeBlendsOverTwoHundredMilliseconds) {
  ManualAnimationClock clock;
  Theme::instance()->init(nullptr);
  Theme::instance()->setChoice(ThemeChoice::dark);
  // The blend has started but the clock has not moved, so the old colours still stand.
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::light());
  clock.advance(100);
  EXPECT_NE(Theme::instance()->colors(), VeltoColors::light());
  EXPECT_NE(Theme::instance()->colors(), VeltoColors::dark());
  // 250 ms in total, past the end of the blend.
  clock.advance(150);
  EXPECT_EQ(Theme::instance()->colors(), VeltoColors::dark());
  Theme::instance()->init(nullptr);
}

}  // namespace
}  // namespace velto::ui
