/*
 * Checks the life cycle of scrim claims, the arithmetic of sheet sizes and drags, and that an
 * overlay's answer settles once. The claim cases hold their claims in unique_ptrs, whose end
 * disposes them. That brings the process-wide count and hand-off slot back to rest before the
 * fixture checks them.
 */
#include "design_system/scrim_claim.h"

#include <gtest/gtest.h>

#include <memory>

#include "design_system/overlays.h"
#include "design_system/sheet.h"

namespace velto::ui {
namespace {

// Every case starts and ends with no owner and no hand-off claim.
class ScrimClaims : public ::testing::Test {
 protected:
  // The count outlives a case: an owner left over from an earlier one would make every claim here
  // a non-owner.
  void SetUp() override { ASSERT_EQ(ScrimClaim::activeOwners(), 0); }
  void TearDown() override {
    EXPECT_EQ(ScrimClaim::activeOwners(), 0);
    EXPECT_EQ(ScrimClaim::handOff(), nullptr);
  }
  // Claimed without a parent, so the unique_ptr is the sole owner.
  static std::unique_ptr<ScrimClaim> take() { return std::unique_ptr<ScrimClaim>(ScrimClaim::claim()); }
};

TEST_F(ScrimClaims, AStackedOverlayAddsNoDarkness) {
  auto first = take();
  auto second = take();
  EXPECT_TRUE(first->owns());
  EXPECT_FALSE(second->owns());
  EXPECT_EQ(second->startLevel(), 0);
  second->release();
  EXPECT_EQ(ScrimClaim::activeOwners(), 1);  // a non-owner's release changes nothing
  EXPECT_EQ(ScrimClaim::handOff(), nullptr);
}

TEST_F(ScrimClaims, AClosingOwnerHandsItsLevelToTheNextAndVanishes) {
  auto first = take();
  first->setLevel(0.7);
  first->release();
  first->release();  // counts once
  EXPECT_EQ(ScrimClaim::activeOwners(), 0);
  EXPECT_EQ(ScrimClaim::handOff(), first.get());
  // The release brought the count to 0, so this claim owns; it reads 0.7 before it supersedes
  // first and empties the slot.
  auto next = take();
  EXPECT_TRUE(next->owns());
  EXPECT_DOUBLE_EQ(next->startLevel(), 0.7);
  EXPECT_TRUE(first->superseded());
  EXPECT_EQ(ScrimClaim::handOff(), nullptr);
  next->dispose();
}

TEST_F(ScrimClaims, StartLevelsAreClampedAndSilentOwnersStartAtZero) {
  // In the last row setLevel is skipped, so 0.5 is never stored and only labels a failure; the
  // next owner starts from 0.
  for (const auto& [level, reports, expected] : {std::tuple{1.4, true, 1.0}, {-0.2, true, 0.0}, {0.5, false, 0.0}}) {
    auto first = take();
    if (reports) first->setLevel(level);
    first->release();
    auto next = take();
    EXPECT_DOUBLE_EQ(next->startLevel(), expected) << level;
    next->dispose();
  }
}

TEST_F(ScrimClaims, ADisposedOwnerIsNoHandOff) {
  auto first = take();
  first->setLevel(0.9);
  // The release inside fills the slot and dispose empties it again, so the next owner finds no
  // level to take over and starts at 0, not 0.9.
  first->dispose();  // releases too
  EXPECT_TRUE(first->released());
  EXPECT_EQ(ScrimClaim::handOff(), nullptr);
  auto next = take();
  EXPECT_EQ(next->startLevel(), 0);
  EXPECT_FALSE(first->superseded());  // disposed claims are never superseded
  // Released, then disposed before anyone took over: the slot is cleared.
  next->setLevel(0.4);
  next->release();
  EXPECT_EQ(ScrimClaim::handOff(), next.get());
  // Destroying the claim must clear the slot that still points at it; TearDown checks that.
  next.reset();
}

TEST(Sheets, SizesFollowTheAvailableHeightAboveTheKeyboard) {
  const SheetMetrics plain = sheet_metrics(SheetSize::automatic, 800, 0);
  EXPECT_DOUBLE_EQ(plain.budget, 0.88 * 800);
  EXPECT_DOUBLE_EQ(plain.slide_distance, 880);
  // The keyboard comes off first and the share is taken of the rest: 800 - 300 = 500, and 0.88 *
  // 500 = 440.
  const SheetMetrics keyboard = sheet_metrics(SheetSize::automatic, 800, 300);
  EXPECT_DOUBLE_EQ(keyboard.available, 500);
  EXPECT_DOUBLE_EQ(keyboard.budget, 440);
  EXPECT_DOUBLE_EQ(sheet_metrics(SheetSize::large, 1000, 0).budget, 940);
  EXPECT_DOUBLE_EQ(sheet_metrics(SheetSize::hug, 1000, 0).budget, 920);
  // A keyboard taller than the window leaves 0, not -200.
  EXPECT_DOUBLE_EQ(sheet_metrics(SheetSize::hug, 200, 400).available, 0);
  EXPECT_EQ(sheet_size_from_name(QStringLiteral("large")), SheetSize::large);
  // An unknown name yields no size instead of a default, so the caller has to choose.
  EXPECT_EQ(sheet_size_from_name(QStringLiteral("tall")), std::nullopt);
}

TEST(Sheets, ADragPastTwentyEightPercentOfTheBudgetCloses) {
  struct Case {
    double drag, velocity;
    bool dismiss;
    double out_velocity;
  };
  // The limit is 0.28 * 400 = 112 and must be passed: 112 stays, 113 closes. A drag that stays
  // keeps its velocity as given; one that closes has it divided by the last argument, 880 / 880 =
  // 1.
  for (const Case& c : {Case{100, 50, false, 50}, Case{112, 0, false, 0}, Case{113, 0, true, 0},
                        Case{200, 880, true, 1.0}}) {
    const DragRelease r = sheet_drag_release(c.drag, 400, c.velocity, 880);
    EXPECT_EQ(r.dismiss, c.dismiss) << c.drag;
    EXPECT_DOUBLE_EQ(r.velocity, c.out_velocity) << c.drag;
  }
  // A drag of 200 closes, and a distance of 0 must give velocity 0 instead of a division by zero.
  EXPECT_EQ(sheet_drag_release(200, 400, 500, 0).velocity, 0);
}

TEST(Overlays, AnAnswerArrivesOnce) {
  OverlayAnswer a;
  int heard = 0;
  QObject::connect(&a, &OverlayAnswer::answered, [&](const QVariant&) { ++heard; });
  EXPECT_TRUE(a.settle(QVariant(7)));
  // The second answer is refused: no signal is sent and the result stays 7.
  EXPECT_FALSE(a.settle(QVariant(8)));
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(a.result().toInt(), 7);
}

}  // namespace
}  // namespace velto::ui
