/*
 * Checks replacement, the single run of an action and the rounding of durations. The toast tests
 * share one process-wide instance, so ids are compared with each other and not with fixed numbers.
 */
#include "design_system/toasts.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

TEST(Toasts, ShowReplacesAndDismissOnlyClearsItsOwnId) {
  AppToastNotifier& n = *AppToastNotifier::instance();
  const int first = n.show(QStringLiteral("Saved"), std::nullopt, QStringLiteral("success"), {});
  const int second = n.show(QStringLiteral("Printer offline"), QStringLiteral("printer"), QStringLiteral("danger"),
                            {nullptr, QStringLiteral("Retry"), 4.0, false});
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(n.current()->message, "Printer offline");
  EXPECT_FALSE(n.current()->action_label);  // a label without an action is dropped
  EXPECT_DOUBLE_EQ(n.current()->seconds, 4.0);
  n.dismiss(first);  // the replaced toast's timer
  ASSERT_TRUE(n.current());
  n.dismiss(second);
  EXPECT_FALSE(n.current());
  EXPECT_FALSE(n.currentValue().isValid());
}

TEST(Toasts, TheActionRunsOnceAndClearsTheToastFirst) {
  AppToastNotifier& n = *AppToastNotifier::instance();
  int runs = 0;
  bool cleared_before = false;
  n.show(QStringLiteral("New order"), QStringLiteral("bell"), QStringLiteral("accent"),
         {[&] {
            // Records whether the toast was already gone at the moment of the call. The locals are
            // captured by reference, so the action must not outlive this test; `runAction` drops
            // it.
            ++runs;
            cleared_before = !n.current();
          },
          QStringLiteral("Open"), 2.6, true});
  EXPECT_EQ(n.currentValue().toMap().value("actionLabel").toString(), "Open");
  EXPECT_TRUE(n.currentValue().toMap().value("sticky").toBool());
  n.runAction();
  // The second tap finds neither toast nor action and does nothing, so `runs` stays 1.
  n.runAction();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(cleared_before);
}

TEST(Toasts, DurationIsRoundedMilliseconds) {
  EXPECT_EQ(toast_duration_ms(2.6), 2600);
  EXPECT_EQ(toast_duration_ms(4.0), 4000);
  // 1.5 ms tells rounding from truncation, which would give 1.
  EXPECT_EQ(toast_duration_ms(0.0015), 2);
}

}  // namespace
}  // namespace velto::ui
