// The change stream and the realtime session against the fake core library: ports that carry
// many messages, the one listener and what it is handed, the ends of each stream on its own, and
// a failing watch_tables call.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/streams.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/testing/fake_core.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::core_bridge::streams_test {
namespace {

using testing::wait;

// The fake library with the stream controls.
struct StreamFake : testing::FakeCoreLibrary {
  StreamFake() : FakeCoreLibrary(VELTO_FAKE_CORE) {
    post_to = reinterpret_cast<FakeCorePost>(dlsym(dl, "fake_core_post"));
    hold = reinterpret_cast<FakeCoreHold>(dlsym(dl, "fake_core_hold"));
  }
  bool post(std::int64_t port, const QByteArray& b) const {
    return post_to(port, reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::int32_t>(b.size()));
  }
  // The sink ports the last call named, in argument order (each a text after the handle).
  std::vector<std::int64_t> sink_ports() const {
    FakeCoreStats s = stats();
    QByteArray args(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
    WireReader r(args);
    quint64 handle = 0;
    r.fixed(handle);
    std::vector<std::int64_t> ports;
    QString text;
    while (!r.at_end() && r.text(text)) ports.push_back(text.toLongLong());
    return ports;
  }
  FakeCorePost post_to;
  FakeCoreHold hold;
};

QByteArray item(const QStringList& views) {
  WireWriter w;
  w.u8(0);
  put(w, QList<QString>(views));
  return w.take();
}
QByteArray with_text(quint8 action, const QString& text) {
  WireWriter w;
  w.u8(action);
  put(w, text);
  return w.take();
}
template <class T>
QByteArray item_of(const T& value) {
  WireWriter w;
  w.u8(0);
  put(w, value);
  return w.take();
}
const QByteArray kEnd(1, '\x02');

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
    ASSERT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)));
    auto made = wait(VeltoCore::start(VeltoConfig{}));
    ASSERT_TRUE(made && made->ok());
  }
  void TearDown() override {
    // A session let go of is deleted later, by an event loop this test never returns to: it goes
    // now, with its handles on the fake's core, not in the next test that flushes deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
  }
  std::shared_ptr<RealtimeSession> start_session() {
    auto started = wait(VeltoCore::start_realtime());
    EXPECT_TRUE(started && started->ok());
    return started && started->ok() ? started->value() : nullptr;
  }

  StreamFake fake;
};

TEST_F(StreamTest, StartingACoreDropsItsRealtimeSubscription) {
  FakeCoreStats s = fake.stats();
  EXPECT_EQ(s.last_function, 312);
  EXPECT_EQ(s.sync_calls, 1);
  EXPECT_EQ(s.references, 1);  // the reference lent to the call was consumed
}

TEST_F(StreamTest, ItemsBeforeTheListenerAreHandedOverInOrder) {
  std::unique_ptr<ChangeStream> stream(watch_tables(VeltoCore::current()));
  EXPECT_EQ(fake.stats().last_function, 322);
  auto ports = fake.sink_ports();
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_TRUE(fake.post(ports[0], item({QStringLiteral("orders")})));
  EXPECT_TRUE(fake.post(ports[0], item({QStringLiteral("outbox"), QStringLiteral("tills")})));
  settle();

  QSignalSpy changed(stream.get(), &ChangeStream::changed);
  EXPECT_TRUE(stream->listen());
  EXPECT_FALSE(stream->listen());  // one listener
  ASSERT_EQ(changed.size(), 2);
  EXPECT_EQ(changed[0][0].toStringList(), QStringList{QStringLiteral("orders")});
  EXPECT_EQ(changed[1][0].toStringList(), (QStringList{QStringLiteral("outbox"), QStringLiteral("tills")}));
  EXPECT_TRUE(fake.post(ports[0], item({QStringLiteral("*")})));
  settle();
  ASSERT_EQ(changed.size(), 3);
  EXPECT_EQ(changed[2][0].toStringList(), QStringList{QStringLiteral("*")});
  EXPECT_FALSE(stream->done());

  // The listener leaves: the port closes, and the core hears so at its next post.
  stream->cancel();
  EXPECT_FALSE(fake.post(ports[0], item({QStringLiteral("orders")})));
}

// Each way a stream ends, on the alert stream: only that stream ends; the message stream goes on.
TEST_F(StreamTest, AnEndOnOneStreamLeavesTheOther) {
  struct Case {
    const char* name;
    QByteArray message;
    CoreStream::EndKind kind;
    QString text;
  } cases[] = {
      {"end", kEnd, CoreStream::EndKind::done, {}},
      {"error", with_text(1, QStringLiteral("the stream broke")), CoreStream::EndKind::error,
       QStringLiteral("the stream broke")},
      {"panic", with_text(3, QStringLiteral("boom")), CoreStream::EndKind::panic, QStringLiteral("boom")},
      {"unknown action", QByteArray(1, '\x07'), CoreStream::EndKind::fault, QStringLiteral("unsupported reply action 7")},
      {"unknown tag", item_of(qint32{9}), CoreStream::EndKind::fault,
       QStringLiteral("AlertCommand tag 9 is not one of its alternatives")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = start_session();
    ASSERT_TRUE(session);
    auto ports = fake.sink_ports();
    ASSERT_EQ(ports.size(), 2u);
    QSignalSpy events(session->messages(), &RealtimeMessageStream::realtimeEvent);
    QSignalSpy pings(session->alerts(), &AlertStream::ping);
    QSignalSpy notes(session->alerts(), &AlertStream::notify);
    QSignalSpy alerts_ended(session->alerts(), &CoreStream::ended);
    QSignalSpy messages_ended(session->messages(), &CoreStream::ended);
    session->messages()->listen();
    session->alerts()->listen();

    EXPECT_TRUE(fake.post(ports[1], item_of(AlertCommand(AlertPing{}))));
    EXPECT_TRUE(fake.post(ports[1], item_of(AlertCommand(AlertNotify{QStringLiteral("Order ready"), QStringLiteral("T4"),
                                                                      QStringLiteral("ticket.ready:T1")}))));
    EXPECT_TRUE(fake.post(ports[1], c.message));
    EXPECT_TRUE(fake.post(ports[0], item_of(RealtimeMessage(RealtimeEvent{QStringLiteral("ticket.ready"), QStringLiteral("{}")}))));
    settle();
    EXPECT_EQ(pings.size(), 1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0][2].toString(), QStringLiteral("ticket.ready:T1"));
    ASSERT_EQ(alerts_ended.size(), 1);
    EXPECT_EQ(session->alerts()->end_kind(), c.kind);
    EXPECT_EQ(session->alerts()->error_text(), c.text);
    EXPECT_FALSE(fake.post(ports[1], item_of(AlertCommand(AlertHaptic{}))));  // closed with the end
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].toString(), QStringLiteral("ticket.ready"));
    EXPECT_TRUE(messages_ended.isEmpty());
    EXPECT_FALSE(session->messages()->done());
  }
}

TEST_F(StreamTest, StopAsksTheCoreEveryTime) {
  auto session = start_session();
  ASSERT_TRUE(session);
  auto ports = fake.sink_ports();
  ASSERT_EQ(ports.size(), 2u);
  session->messages()->listen();
  session->alerts()->listen();
  fake.post(ports[0], kEnd);
  fake.post(ports[1], kEnd);
  settle();
  ASSERT_TRUE(session->messages()->done() && session->alerts()->done());
  const std::int64_t before = fake.stats().sync_calls;
  session->stop();
  session->stop();
  EXPECT_EQ(fake.stats().sync_calls, before + 2);
  EXPECT_EQ(fake.stats().last_function, 312);
  EXPECT_EQ(fake.stats().references, 1);
}

// The call of watch_tables fails: its listener sees the error and the stream ends, whether the
// core's end of the stream comes before the failure reply or after it. A call that succeeds lets
// the core's end through as a plain end.
TEST_F(StreamTest, AFailingWatchTablesEndsItsStreamWithTheError) {
  WireWriter failure;
  failure.u8(1);
  put(failure, VeltoError::internal(QStringLiteral("watch_tables needs the async runtime")));
  struct Case {
    const char* name;
    QByteArray reply;
    bool end_first;
    CoreStream::EndKind kind;
  } cases[] = {
      {"failure, then the end", failure.bytes(), false, CoreStream::EndKind::failed},
      {"the end, then the failure", failure.bytes(), true, CoreStream::EndKind::failed},
      {"success, then the end", QByteArray(1, '\0'), false, CoreStream::EndKind::done},
      {"the end, then success", QByteArray(1, '\0'), true, CoreStream::EndKind::done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reply(c.reply);
    fake.hold(c.end_first ? 1 : 0);
    std::unique_ptr<ChangeStream> stream(watch_tables(VeltoCore::current()));
    QSignalSpy ended(stream.get(), &CoreStream::ended);
    stream->listen();
    auto ports = fake.sink_ports();
    ASSERT_EQ(ports.size(), 1u);
    settle();
    fake.post(ports[0], kEnd);
    settle();
    if (c.end_first) {
      EXPECT_TRUE(ended.isEmpty());  // the end waits for the call's word
      fake.hold(0);
      settle();
    }
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(stream->end_kind(), c.kind);
    if (c.kind == CoreStream::EndKind::failed) {
      ASSERT_TRUE(stream->error());
      EXPECT_EQ(stream->error()->detail, QStringLiteral("watch_tables needs the async runtime"));
    }
    fake.script(nullptr, -1);
  }
}

TEST_F(StreamTest, BeforeInitNothingIsOpened) {
  VeltoCore::stop();
  CoreBridge::instance().reset_for_testing();
  auto session = wait(RealtimeSession::start(CoreHandle()));
  ASSERT_TRUE(session && session->fault());
  EXPECT_EQ(session->fault()->kind, Fault::Kind::not_initialised);
  EXPECT_EQ(CoreBridge::instance().open_ports(), 0u);

  // watchTables still returns a stream, which ends with the fault.
  std::unique_ptr<ChangeStream> stream(watch_tables(CoreHandle()));
  QSignalSpy ended(stream.get(), &CoreStream::ended);
  stream->listen();
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(stream->end_kind(), CoreStream::EndKind::fault);
  EXPECT_EQ(CoreBridge::instance().open_ports(), 0u);
}

}  // namespace
}  // namespace velto::ui::core_bridge::streams_test
