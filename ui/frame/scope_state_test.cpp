// The ready scope's shared state that talks to the core: the language, the kitchen routing mode;
// and the plain ones beside them: the dine-in flags and the recompute series.
#include <QPointer>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "frame/display_choices.h"
#include "frame/kitchen_routing.h"
#include "frame/recompute.h"
#include "frame/testing/frame_test_fixture.h"

namespace velto::ui::frame::scope_state_test {

using core_bridge::VeltoError;
using std::chrono::milliseconds;

// The status byte of text_reply stays first, so the option's flag goes in at index 1, before the
// length. For "till" that gives 0, 1, the length 4, then the text.
QByteArray some_text_reply(const QString& text) {
  QByteArray r = testing::text_reply(text);
  r.insert(1, '\1');  // present
  return r;
}

class ScopeStateTest : public testing::FakeCoreFixture {};

// A failed read and an absent value are told apart: the failure leaves the old mode in place,
// while a successful read without a value clears it. Of the two failures, the offline one alone
// asks for a connectivity refresh.
TEST_F(ScopeStateTest, KitchenRoutingModeFollowsThePulseAndKeepsItsModeOnFailure) {
  const auto core = start_core();
  SharedState shared;
  int refreshes = 0;
  shared.connectivity_refresh()->set([&] { ++refreshes; });
  // Scripted before the notifier is made, since the notifier asks for the mode without a call to
  // refresh().
  fake.reply_to(core_bridge::fn::kitchen_routing_mode, some_text_reply(QStringLiteral("till")));
  KitchenRoutingModeNotifier routing(core, shared);
  EXPECT_FALSE(routing.mode());  // none until the core answers
  testing::settle();
  EXPECT_EQ(routing.mode(), QStringLiteral("till"));
  EXPECT_TRUE(routing.shows_kitchen());

  fake.reply_to(core_bridge::fn::kitchen_routing_mode, testing::failure_reply(VeltoError::offline(QStringLiteral("no route"))));
  shared.connectivity_pulse()->bump();
  testing::settle();
  EXPECT_EQ(routing.mode(), QStringLiteral("till"));
  EXPECT_EQ(refreshes, 1);
  fake.reply_to(core_bridge::fn::kitchen_routing_mode, testing::failure_reply(VeltoError::validation({}, QStringLiteral("x"))));
  routing.refresh();
  testing::settle();
  EXPECT_EQ(refreshes, 1);  // not a connectivity failure

  fake.reply_to(core_bridge::fn::kitchen_routing_mode, testing::absent_reply());
  shared.connectivity_pulse()->bump();
  testing::settle();
  EXPECT_FALSE(routing.mode());
  EXPECT_FALSE(routing.shows_kitchen());
}

TEST(TillShowsKitchen, OnlyTillAndBoth) {
  EXPECT_TRUE(till_shows_kitchen(QStringLiteral("till")));
  EXPECT_TRUE(till_shows_kitchen(QStringLiteral("both")));
  for (const auto& mode : {std::optional<QString>(), std::optional<QString>(QStringLiteral("Till")),
                           std::optional<QString>(QStringLiteral("stations")), std::optional<QString>(QString())}) {
    EXPECT_FALSE(till_shows_kitchen(mode));
  }
}

TEST_F(ScopeStateTest, ALocaleChangeStoresTheCodeReadsTheCoreAnewAndRaisesTheGeneration) {
  const auto core = start_core();
  fake.reply_to(core_bridge::fn::locale, testing::text_reply(QStringLiteral("en")));
  // The length is given because the bytes hold zeros, at which a plain C string would end: the
  // status comes first, then the flag, here false.
  fake.reply_to(core_bridge::fn::is_rtl, QByteArray("\0\0", 2));
  QStringList stored;
  LocaleNotifier locale(core, [&](const QString& code) { stored << code; });
  EXPECT_EQ(locale.locale(), QStringLiteral("en"));
  EXPECT_FALSE(locale.is_rtl());
  int texts_read_again = 0;
  core_bridge::CoreBridge::instance().set_locale_listener([&] { ++texts_read_again; });

  // The core keeps the code as it canonicalises it: the state is the core's answer.
  fake.reply_to(core_bridge::fn::locale, testing::text_reply(QStringLiteral("ar-EG")));
  fake.reply_to(core_bridge::fn::is_rtl, QByteArray("\0\1", 2));
  const std::int64_t calls_before = fake.stats().sync_calls;
  locale.set(QStringLiteral("ar_EG"));
  EXPECT_EQ(fake.stats().sync_calls - calls_before, 3);  // set_locale, locale, is_rtl
  // The callback is handed the code as the caller wrote it, ar_EG, not the ar-EG that locale()
  // then shows.
  EXPECT_EQ(stored, QStringList{QStringLiteral("ar_EG")});
  EXPECT_EQ(locale.locale(), QStringLiteral("ar-EG"));
  EXPECT_TRUE(locale.is_rtl());
  EXPECT_EQ(locale.generation()->value(), 1);
  // The same language again still makes every text be read again.
  locale.set(QStringLiteral("ar_EG"));
  EXPECT_EQ(locale.generation()->value(), 2);
  EXPECT_EQ(texts_read_again, 2);
  // The bridge outlives this test and the listener writes to a local, so it is taken off before
  // that local goes.
  core_bridge::CoreBridge::instance().set_locale_listener({});
}

TEST(DineInFlags, TheWalkInCartStartsTakeAwayAndATableDineInAndResetReturnsThere) {
  DineInFlags flags;
  DineInNotifier* walk_in = flags.of(std::nullopt);
  DineInNotifier* table = flags.of(QStringLiteral("t1"));
  EXPECT_FALSE(walk_in->value());
  EXPECT_TRUE(table->value());
  // An invalid QVariant stands for no table, as std::nullopt does in of(), and both calls give the
  // same notifier.
  EXPECT_EQ(flags.forTable(QVariant()), walk_in);
  EXPECT_EQ(flags.forTable(QStringLiteral("t1")), table);
  EXPECT_NE(flags.of(QStringLiteral("t2")), table);
  table->set(false);
  walk_in->set(true);
  // reset() answers the value it returns to, not whether anything changed: both flags were flipped
  // just before, yet one answers true and the other false.
  EXPECT_TRUE(table->reset());
  EXPECT_FALSE(walk_in->reset());
}

TEST(Recompute, TenRetriesOnTheDoublingWaitsAndNoneAfterTheOwnerIsGone) {
  ManualTimerSource timers;
  auto owner = std::make_unique<QObject>();
  Recompute recompute(timers, owner.get());
  int runs = 0;
  for (int i = 0; i < kMaxRecomputes; ++i) {
    ASSERT_TRUE(recompute.schedule([&] { ++runs; }));
    EXPECT_EQ(timers.next_due_in_ms(), recompute_delay(i).count());
    timers.advance(recompute_delay(i));
  }
  EXPECT_EQ(runs, 10);
  EXPECT_FALSE(recompute.schedule([&] { ++runs; }));
  // 200 ms doubled five times is 6400 ms, and the wait stays there: without the cap the tenth
  // would be 200 * 512 = 102400 ms.
  EXPECT_EQ(recompute_delay(0).count(), 200);
  EXPECT_EQ(recompute_delay(5).count(), 6400);
  EXPECT_EQ(recompute_delay(9).count(), 6400);

  // A fresh series, since the first has used up its retries and would refuse.
  Recompute other(timers, owner.get());
  ASSERT_TRUE(other.schedule([&] { ++runs; }));
  owner.reset();
  // Well past the first wait of 200 ms, so the owner's end is what keeps the run from happening.
  timers.advance(milliseconds(1000));
  EXPECT_EQ(runs, 10);
}

}  // namespace velto::ui::frame::scope_state_test
