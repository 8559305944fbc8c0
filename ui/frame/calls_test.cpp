// How a notifier takes what a future gives: once, only while its receiver lives, and a call that
// ends without a reply as the dropped fault, so nothing waits on it for ever.
#include "frame/calls.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPromise>

#include <memory>
#include <vector>

namespace velto::ui::frame {
namespace {

using core_bridge::Fault;
using core_bridge::Reply;

TEST(CallsTest, AReplyReachesALivingReceiverOnceAndAGoneOneNever) {
  struct Case {
    const char* name;
    bool owned;
    bool owner_gone;
    int runs;
  } cases[] = {
      {"a living receiver", true, false, 1},
      {"a receiver gone before the reply", true, true, 0},
      {"a step that guards itself", false, false, 1},
  };
  for (const Case& c : cases) {
    auto owner = std::make_unique<QObject>();
    QPromise<Reply<int>> promise;
    promise.start();
    std::vector<int> seen;
    when(promise.future(), c.owned ? owner.get() : nullptr, [&seen](const Reply<int>& r) { seen.push_back(r.value()); });
    if (c.owner_gone) owner.reset();
    promise.addResult(Reply<int>::success(7));
    promise.finish();
    ASSERT_EQ(static_cast<int>(seen.size()), c.runs) << c.name;
    if (c.runs == 1) {
      EXPECT_EQ(seen.front(), 7) << c.name;
    }
  }
}

TEST(CallsTest, AFutureEndingWithoutAResultAnswersByItsKind) {
  QObject owner;
  // A core call whose port closed before its answer: the dropped fault, once.
  std::vector<Fault::Kind> faults;
  {
    QPromise<Reply<int>> promise;
    promise.start();
    when(promise.future(), &owner, [&faults](const Reply<int>& r) {
      ASSERT_FALSE(r.ok());
      ASSERT_NE(r.fault(), nullptr);
      faults.push_back(r.fault()->kind);
    });
  }  // destroyed unfinished: the future is cancelled
  EXPECT_EQ(faults, std::vector<Fault::Kind>{Fault::Kind::disposed});

  // Another kind of value: nothing runs, unless the caller named what stands in.
  int plain_runs = 0;
  std::vector<int> with_otherwise;
  {
    QPromise<int> promise;
    promise.start();
    when(promise.future(), &owner, [&plain_runs](int) { ++plain_runs; });
    when_or(promise.future(), &owner, -1, [&with_otherwise](int v) { with_otherwise.push_back(v); });
  }
  EXPECT_EQ(plain_runs, 0);
  EXPECT_EQ(with_otherwise, std::vector<int>{-1});

  // A future of no value has ended either way: its step runs once.
  int void_runs = 0;
  {
    QPromise<void> promise;
    promise.start();
    when(promise.future(), &owner, [&void_runs] { ++void_runs; });
  }
  EXPECT_EQ(void_runs, 1);

  // Mirror: finished with a result, `otherwise` is not handed.
  QPromise<int> promise;
  promise.start();
  std::vector<int> given;
  when_or(promise.future(), -1, [&given](int v) { given.push_back(v); });
  promise.addResult(4);
  promise.finish();
  EXPECT_EQ(given, std::vector<int>{4});
}

TEST(CallsTest, AMappedFutureCarriesWhatItsStepMade) {
  QPromise<int> promise;
  promise.start();
  QFuture<QString> out = mapped(promise.future(), [](int v) { return QString::number(v * 2); });
  promise.addResult(21);
  promise.finish();
  ASSERT_TRUE(out.isFinished());
  EXPECT_EQ(out.result(), QStringLiteral("42"));
}

}  // namespace
}  // namespace velto::ui::frame
