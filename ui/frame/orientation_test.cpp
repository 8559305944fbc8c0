/*
 * Drives an orientation controller by its public calls and compares what it stores with what it
 * applies. A shared recorder stands behind the three persisters and the applier, so a test can see
 * that a change was applied without being stored. The cases go from the size arithmetic, through
 * modes and flips on one controller, to thresholds and restoring.
 */
#include "frame/orientation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace velto::ui::frame::orientation_test {

struct Recorded {
  std::vector<OrientationMode> modes;
  std::vector<double> thresholds;
  std::vector<bool> flips;
  std::vector<QStringList> applied;
  // Leaves out `applied`: restoring may reach the applier but not a persister.
  int persisted() const { return static_cast<int>(modes.size() + thresholds.size() + flips.size()); }
};

// The lambdas hold `r` by reference, so it must outlive the controller's last call to them. The
// persisters are filled by position (mode, threshold, flip); the last two swapped would still
// compile, as bool and double convert to each other.
void record(OrientationController& c, Recorded& r) {
  c.set_persisters({[&r](OrientationMode m) { r.modes.push_back(m); }, [&r](double t) { r.thresholds.push_back(t); },
                    [&r](bool f) { r.flips.push_back(f); }});
  c.set_applier([&r](const QStringList& l) { r.applied.push_back(l); });
}

const QStringList kLandscape{QStringLiteral("landscape_right"), QStringLiteral("landscape_left")};
const QStringList kPortrait{QStringLiteral("portrait_up")};

TEST(OrientationController, DiagonalAndTabletFromTheLogicalSize) {
  struct Case {
    QSizeF size;
    double inches;
    bool tablet;
  } cases[] = {
      {{1280, 800}, 9.434, true},
      {{800, 450}, 5.737, false},
      {{390, 844}, 5.811, false},
      {{0, 800}, 0, true},  // no size yet: a tablet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.width());
    OrientationController controller;
    EXPECT_NEAR(OrientationController::diagonal_inches(c.size), c.inches, 0.001);
    controller.setDeviceClass(c.size);
    EXPECT_EQ(controller.is_tablet(), c.tablet);
  }
}

TEST(OrientationController, DeviceModeFollowsTheDeviceClassAndFlipOnlyActsInLandscape) {
  OrientationController c;
  Recorded r;
  record(c, r);
  // Before any size: a tablet, so the device mode starts in landscape.
  EXPECT_TRUE(c.landscape_situation());
  // A default QSizeF is invalid (-1 by -1), so the terminal stays a tablet; the applier must still
  // have run, or `back()` would read an empty vector.
  c.setDeviceClass(QSizeF());
  EXPECT_EQ(r.applied.back(), kLandscape);
  c.setDeviceClass(QSizeF(800, 450));
  EXPECT_EQ(r.applied.back(), kPortrait);
  c.flip();  // a phone in device mode: nothing
  c.set_mode(OrientationMode::portrait);
  c.flip();  // portrait: nothing
  EXPECT_TRUE(r.flips.empty());
  EXPECT_TRUE(c.landscape_right());

  c.set_mode(OrientationMode::landscape);
  c.flip();
  EXPECT_EQ(r.applied.back(), (QStringList{QStringLiteral("landscape_left"), QStringLiteral("landscape_right")}));
  EXPECT_EQ(r.flips, std::vector<bool>{false});
  c.set_mode(OrientationMode::landscape);  // unchanged: not stored again
  EXPECT_EQ(r.modes, (std::vector<OrientationMode>{OrientationMode::portrait, OrientationMode::landscape}));
}

TEST(OrientationController, ThresholdChangesStoreOnceAndRestoringStoresNothing) {
  OrientationController c;
  Recorded r;
  record(c, r);
  c.setDeviceClass(QSizeF(1280, 800));
  ASSERT_TRUE(c.is_tablet());
  // The diagonal of 9.434 inches is now below the threshold, so the tablet becomes a phone and
  // device mode turns to portrait.
  c.setTabletThresholdInches(10);
  EXPECT_FALSE(c.is_tablet());
  EXPECT_EQ(r.applied.back(), kPortrait);
  c.setTabletThresholdInches(10);  // the same again: not stored
  EXPECT_EQ(r.thresholds, std::vector<double>{10});

  OrientationController restored;
  Recorded quiet;
  record(restored, quiet);
  int changes = 0;
  QObject::connect(&restored, &OrientationController::changed, [&] { ++changes; });
  restored.restore_flip(false);
  restored.restore_tablet_threshold_inches(5);
  restored.restore_mode(OrientationMode::landscape);
  EXPECT_EQ(quiet.persisted(), 0);
  EXPECT_FALSE(restored.landscape_right());
  EXPECT_EQ(restored.mode(), OrientationMode::landscape);
  EXPECT_EQ(quiet.applied.back(), (QStringList{QStringLiteral("landscape_left"), QStringLiteral("landscape_right")}));
  EXPECT_EQ(changes, 0);  // listeners hear of it on the next turn of the loop
  QCoreApplication::processEvents();
  EXPECT_GT(changes, 0);
}

}  // namespace velto::ui::frame::orientation_test
