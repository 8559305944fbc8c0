// The scripted fake core: each way a call is answered (a value, every VeltoError kind, late,
// reordered among the pending, a stream pushed), each call recorded with its arguments in wire
// order; and the log of toasts and haptics.
#include "scripted_core.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/streams.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/motion.h"
#include "design_system/toasts.h"

namespace velto::ui::testing {
namespace {

using core_bridge::CoreHandle;
using core_bridge::VeltoError;
namespace api = core_bridge::api;

// Runs the event loop a few times without blocking, since handling one event may queue another for
// a later pass. Cases call it before checking that a future has finished, and also before checking
// that one has not.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The name is built from the id ("c1" gives "name of c1"), so two categories made here differ in
// both; fields not set here keep their defaults.
core_bridge::CategoryView category(const QString& id) {
  core_bridge::CategoryView c;
  c.id = id;
  c.name = QStringLiteral("name of ") + id;
  c.is_active = true;
  return c;
}

class ScriptedCoreTest : public ::testing::Test {
 public:
  // Stops and resets first, because the core and the bridge are process-wide and an earlier test
  // may have left them in use. If the handle is not valid, the fatal assertion skips the test
  // body, but TearDown still runs.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  // Runs before the fixture's members are destroyed, so the core is stopped while the script it
  // was started from still exists.
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Declared before the handle, and so destroyed after it.
  ScriptedCore scripted;
  CoreHandle core;
};

// What a case's calls should look like in the log: function, name, port call or not, arguments.
struct Expected {
  int function;
  const char* name;
  bool port;
  QVariantList args;
};

// The size check is fatal because the loop indexes both lists by the same i. It returns from this
// function only; the caller carries on with its next step.
void expect_log(const QList<ScriptedCall>& log, const QList<Expected>& expected) {
  ASSERT_EQ(log.size(), expected.size());
  for (qsizetype i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(log[i].function, expected[i].function);
    EXPECT_EQ(log[i].name, QString::fromLatin1(expected[i].name));
    // A negative port marks a call answered directly, without a port.
    EXPECT_EQ(log[i].port >= 0, expected[i].port);
    EXPECT_TRUE(log[i].decoded);
    EXPECT_EQ(log[i].args, expected[i].args);
    // Indexes must run on without a gap, so a call missing from the middle shows up. The first has
    // no fixed value to compare with, as it depends on the cases run before.
    if (i > 0) { EXPECT_EQ(log[i].index, log[i - 1].index + 1); }
  }
}

TEST_F(ScriptedCoreTest, EachScriptIsAnsweredAndEveryCallRecordedInWireOrder) {
  // How an absent optional is recorded: a QVariant holding a null pointer, so the argument keeps
  // its place in the list.
  const QVariant none = QVariant::fromValue(nullptr);
  const QVariantList latte{QStringLiteral("T4"), QStringLiteral("item-1"), QStringLiteral("Latte"), qint64{2500}};
  struct Case {
    // Also picks the check in the loop below: a name containing "stream" skips the comparison with
    // the expected log.
    const char* name;
    // Fatal assertions inside return from this function only, so the log is still checked and the
    // scripts reset after a failed case.
    std::function<void(ScriptedCoreTest&)> run;
    QList<Expected> log;
  };
  const QList<VeltoError> errors = {
      VeltoError::offline(QStringLiteral("no route")),
      VeltoError::unauthenticated(QStringLiteral("not signed in")),
      VeltoError::forbidden(QStringLiteral("orders"), QStringLiteral("void")),
      VeltoError::validation(QStringLiteral("name"), QStringLiteral("blank")),
      VeltoError::server(503, QStringLiteral("BUSY"), QStringLiteral("try later")),
      VeltoError::transient(QStringLiteral("timeout")),
      VeltoError::internal(QStringLiteral("disk full")),
  };
  QList<Case> cases = {
      {"a value (sync)",
       [](ScriptedCoreTest& t) {
         t.scripted.answer(core_bridge::fn::tr, QStringLiteral("Sell"));
         auto r = api::tr(t.core, QStringLiteral("nav.sell"));
         ASSERT_TRUE(r.ok());
         EXPECT_EQ(r.value(), QStringLiteral("Sell"));
       },
       {{core_bridge::fn::tr, "tr", false, {QStringLiteral("nav.sell")}}}},
      {"a value (port), an absent optional among the arguments",
       [](ScriptedCoreTest& t) {
         t.scripted.answer(core_bridge::fn::cart_add, QList<core_bridge::CartLineView>{});
         auto r = core_bridge::testing::wait(
             api::cart_add(t.core, std::nullopt, QStringLiteral("item-2"), QStringLiteral("Tea"), -1));
         ASSERT_TRUE(r && r->ok());
         EXPECT_TRUE(r->value().isEmpty());
       },
       {{core_bridge::fn::cart_add, "cart_add", true, {none, QStringLiteral("item-2"), QStringLiteral("Tea"), qint64{-1}}}}},
      {"late: pending until released",
       [](ScriptedCoreTest& t) {
         t.scripted.late(core_bridge::fn::list_categories);
         t.scripted.answer(core_bridge::fn::list_categories, QList<core_bridge::CategoryView>{category(QStringLiteral("c1"))});
         auto f = api::list_categories(t.core);
         // Gives a reply the chance to arrive; without this, an unfinished future would prove
         // little.
         settle();
         EXPECT_FALSE(f.isFinished());
         const QList<int> pending = t.scripted.pending();
         ASSERT_EQ(pending.size(), 1);
         // Pending calls are identified by the same index the log gives them.
         EXPECT_EQ(pending[0], t.scripted.last(core_bridge::fn::list_categories).index);
         // Released without a reply of its own, the call gets the one scripted above, hence "c1"
         // below.
         EXPECT_TRUE(t.scripted.release(pending[0]));
         EXPECT_FALSE(t.scripted.release(pending[0]));  // once only
         auto r = core_bridge::testing::wait(f);
         ASSERT_TRUE(r && r->ok());
         ASSERT_EQ(r->value().size(), 1);
         EXPECT_EQ(r->value()[0].id, QStringLiteral("c1"));
         EXPECT_TRUE(t.scripted.pending().isEmpty());
       },
       {{core_bridge::fn::list_categories, "list_categories", true, {}}}},
      {"reordered: the later call answered first, each with its own reply",
       [](ScriptedCoreTest& t) {
         t.scripted.late(core_bridge::fn::cart_add);
         auto first = api::cart_add(t.core, QStringLiteral("T4"), QStringLiteral("item-1"), QStringLiteral("Latte"), 2500);
         auto second = api::cart_add(t.core, QStringLiteral("T5"), QStringLiteral("item-3"), QStringLiteral("Mocha"), 3000);
         // Listed in call order: [0] is the T4 call, [1] the T5 call.
         const QList<int> pending = t.scripted.pending();
         ASSERT_EQ(pending.size(), 2);
         core_bridge::CartLineView line;
         line.item_id = QStringLiteral("item-3");
         EXPECT_TRUE(t.scripted.release(pending[1], ok(QList<core_bridge::CartLineView>{line})));
         settle();
         EXPECT_TRUE(second.isFinished());
         EXPECT_FALSE(first.isFinished());
         EXPECT_TRUE(t.scripted.release(pending[0], failure(VeltoError::validation(QString(), QStringLiteral("gone")))));
         auto a = core_bridge::testing::wait(first);
         auto b = core_bridge::testing::wait(second);
         ASSERT_TRUE(a && b && a->error() && b->ok());
         EXPECT_EQ(a->error()->detail, QStringLiteral("gone"));
         EXPECT_EQ(b->value()[0].item_id, QStringLiteral("item-3"));
       },
       {{core_bridge::fn::cart_add, "cart_add", true, latte},
        {core_bridge::fn::cart_add, "cart_add", true,
         {QStringLiteral("T5"), QStringLiteral("item-3"), QStringLiteral("Mocha"), qint64{3000}}}}},
      {"a stream pushed by the test",
       [](ScriptedCoreTest& t) {
         std::unique_ptr<core_bridge::ChangeStream> stream(core_bridge::watch_tables(t.core));
         // Attached before listening starts, so no change can be emitted unseen.
         QSignalSpy changed(stream.get(), &core_bridge::ChangeStream::changed);
         ASSERT_TRUE(stream->listen());
         // The test pushes to the port the stream itself sent, found in the recorded call by
         // argument name.
         const qint64 port = t.scripted.sink_port(t.scripted.last(core_bridge::fn::watch_tables), QStringLiteral("change_sink"));
         ASSERT_GE(port, 0);
         EXPECT_TRUE(t.scripted.push(port, stream_item(QList<QString>{QStringLiteral("orders"), QStringLiteral("tills")})));
         settle();
         // One push gives one signal, with both tables in its single list argument.
         ASSERT_EQ(changed.size(), 1);
         EXPECT_EQ(changed[0][0].toStringList(), (QStringList{QStringLiteral("orders"), QStringLiteral("tills")}));
       },
       {}},
  };
  for (const VeltoError& error : errors) {
    cases.append({"a VeltoError",
                  [error](ScriptedCoreTest& t) {
                    t.scripted.fail(core_bridge::fn::cart_add, error);
                    auto r = core_bridge::testing::wait(
                        api::cart_add(t.core, QStringLiteral("T4"), QStringLiteral("item-1"), QStringLiteral("Latte"), 2500));
                    ASSERT_TRUE(r && r->error());
                    EXPECT_EQ(*r->error(), error);
                  },
                  {{core_bridge::fn::cart_add, "cart_add", true, latte}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows across cases. With 3 entries before a case that makes 2 calls, mid(3) yields
    // just those two.
    const int before = static_cast<int>(scripted.log().size());
    c.run(*this);
    QList<ScriptedCall> log = scripted.log().mid(before);
    // The port number is not known in advance, so this call is checked by its names and not
    // against a written list.
    if (QString::fromLatin1(c.name).contains(QStringLiteral("stream"))) {
      // The sink travels as its port's text.
      ASSERT_EQ(log.size(), 1);
      EXPECT_EQ(log[0].name, QStringLiteral("watch_tables"));
      EXPECT_EQ(log[0].arg_names, QStringList{QStringLiteral("change_sink")});
      EXPECT_GE(log[0].args.value(0).toString().toLongLong(), 0);
    } else {
      expect_log(log, c.log);
    }
    // Leaves nothing held or scripted for cart_add: a call still marked late would keep the next
    // case waiting, and an old answer could stand in for that case's own.
    scripted.late(core_bridge::fn::list_categories, false);
    scripted.late(core_bridge::fn::cart_add, false);
    scripted.forget(core_bridge::fn::cart_add);
  }
}

TEST(FeedbackLogTest, KeepsEveryToastAndHapticInOrder) {
  // Created before the first toast, since the test expects it to hold everything shown from here
  // on.
  FeedbackLog log;
  auto* toasts = AppToastNotifier::instance();
  const int first = toasts->show(QStringLiteral("Printer offline"), std::optional<QString>(QStringLiteral("printer")),
                                 QStringLiteral("danger"), AppToastNotifier::Options{});
  Haptics::instance()->warning();
  toasts->show(QStringLiteral("Saved"), std::nullopt, QStringLiteral("neutral"), AppToastNotifier::Options{});
  Haptics::instance()->clear();  // the kit's own record emptied: the log keeps what it saw
  Haptics::instance()->impact();
  // Dismissing a toast takes nothing from the log, which still counts two.
  toasts->dismiss(toasts->current()->id);
  ASSERT_EQ(log.toasts().size(), 2);
  EXPECT_EQ(log.toasts()[0].id, first);
  EXPECT_EQ(log.toasts()[0].message, QStringLiteral("Printer offline"));
  EXPECT_EQ(log.toasts()[0].glyph, QStringLiteral("printer"));
  EXPECT_EQ(log.toasts()[1].message, QStringLiteral("Saved"));
  // "warning" came before the kit's record was cleared and "impact" after; both are kept, in
  // order.
  EXPECT_EQ(log.haptics(), (QStringList{QStringLiteral("warning"), QStringLiteral("impact")}));
  log.clear();
  EXPECT_TRUE(log.toasts().isEmpty());
  EXPECT_TRUE(log.haptics().isEmpty());
}

}  // namespace
}  // namespace velto::ui::testing
