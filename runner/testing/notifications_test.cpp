// The desktop notifications over D-Bus against a bus of the test's own: a private dbus-daemon on a
// socket in a temporary folder (no service directories, so nothing is started on it), with a
// small notification server on its own connection. Nothing here reaches the machine's buses.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>

#include "native/linux_services.h"

namespace velto::runner::native {
namespace notifications_test {

// What a desktop's notification server is asked; it numbers the notifications from 41 on.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  // One Notify call as it arrived, without the icon, hints and timeout, which no test looks at.
  // Notify fills it by position, so the field order matters.
  struct Shown {
    QString app;
    quint32 replaces;
    QString summary, body;
    QStringList actions;
  };
  // Gains one entry per call, replacements included, so an index is the order of the calls and not
  // a count of what is on screen.
  std::vector<Shown> shown;

 public slots:
  // Q_SCRIPTABLE is what puts this slot on the bus, since serve() exports scriptable slots only.
  // The parameter types make up the D-Bus signature, so changing one changes which calls reach it.
  Q_SCRIPTABLE quint32 Notify(const QString& app, quint32 replaces, const QString& icon, const QString& summary,
                              const QString& body, const QStringList& actions, const QVariantMap& hints,
                              qint32 timeout) {
    (void)icon, (void)hints, (void)timeout;
    shown.push_back({app, replaces, summary, body, actions});
    // A replacing call gets its own number back and uses up none: the first post gets 41, a post
    // replacing 41 gets 41 again, and the next new one gets 42.
    return replaces != 0 ? replaces : next_++;
  }

 private:
  // Must not start at 0, which in `replaces` means that nothing is replaced.
  quint32 next_ = 41;
};

// Polls `done` for up to 5 s and runs the event loop in between: the fake server and the client
// both live in this thread, so neither gets its messages while a test merely sleeps.
bool wait_until(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  // The first time `done` holds is the answer: it is not asked again (a `done` that moves the
  // animations forward could say otherwise a moment later).
  while (clock.elapsed() < 5000) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Asked once more because the last round of events may have made it true just as the time ran
  // out.
  return done();
}

// Each test gets a new fixture, and with it a folder, a daemon and a bus of its own. Connection
// names, though, are shared by the whole process, so TearDown has to release them.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // %1 is the socket's path inside the temporary folder. The open policy lets the test's
    // connections own any name, including the notification service's.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(folder.filePath(QStringLiteral("bus")))
                   .toUtf8());
    // Closed before the daemon starts, so that it reads the whole text and not what was flushed so
    // far.
    file.close();
    // --nofork keeps the daemon as this child process, so kill() reaches it; --print-address=1
    // sends its address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon did not start";
    ASSERT_TRUE(daemon.waitForReadyRead(5000)) << "dbus-daemon printed no address";
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
  }
  void TearDown() override {
    // Qt keeps connections by name: left in place, the next test's connectToBus would be handed
    // this one, to a bus that is gone. A name that was never connected does no harm here.
    QDBusConnection::disconnectFromBus(QStringLiteral("velto-test-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("velto-test-client"));
    daemon.kill();
    daemon.waitForFinished(5000);
  }
  QDBusConnection connect_as(const char* name) const {
    return QDBusConnection::connectToBus(address, QString::fromLatin1(name));
  }
  // Starts the fake server on the bus under the notification service's name.
  void serve(FakeNotificationServer& server) {
    QDBusConnection bus = connect_as("velto-test-server");
    ASSERT_TRUE(bus.isConnected());
    // The object goes on the connection before the name is claimed, so whoever sees the service
    // finds it ready to answer.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }
  // Sends from the connection serve() opened, found again by its name, so serve() has to come
  // first.
  void server_signal(const char* name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QString::fromLatin1(name));
    // The variants' types become the D-Bus types, hence the quint32 casts at the callers: a plain
    // int would go out as a signed number.
    signal.setArguments(arguments);
    ASSERT_TRUE(QDBusConnection(QStringLiteral("velto-test-server")).send(signal));
  }

  QTemporaryDir folder;
  QProcess daemon;
  QString address;
};

TEST_F(PrivateBus, WithoutAServerOrABusNothingIsSentAndBothCallsAnswerFalse) {
  FreedesktopNotifications no_server(connect_as("velto-test-client"));
  EXPECT_FALSE(no_server.initialize(QStringLiteral("Velto alerts")));
  EXPECT_FALSE(no_server.post(1, QStringLiteral("New online order"), QStringLiteral("order:1")));
  // The second case has no bus at all: nothing listens at this path, so the connection itself
  // fails.
  FreedesktopNotifications no_bus(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("none")),
                                    QStringLiteral("velto-test-nowhere")));
  EXPECT_FALSE(no_bus.initialize(QStringLiteral("Velto alerts")));
  EXPECT_FALSE(no_bus.post(1, QStringLiteral("New online order"), QStringLiteral("order:1")));
  // TearDown knows only the two shared names, so this one is released here.
  QDBusConnection::disconnectFromBus(QStringLiteral("velto-test-nowhere"));
}

TEST_F(PrivateBus, APostUnderAnIdReplacesTheOneShownAndAClickTellsItsPayload) {
  FakeNotificationServer server;
  serve(server);
  FreedesktopNotifications desktop(connect_as("velto-test-client"));
  QStringList taps;
  QObject::connect(&desktop, &ui::frame::Notifications::tapped, [&](const QString& p) { taps << p; });
  ASSERT_TRUE(desktop.initialize(QStringLiteral("Velto alerts")));

  ASSERT_TRUE(desktop.post(7, QStringLiteral("New online order #12"), QStringLiteral("order:12")));
  ASSERT_TRUE(wait_until([&] { return server.shown.size() == 1; }));
  EXPECT_EQ(server.shown[0].app, QStringLiteral("Velto"));
  EXPECT_EQ(server.shown[0].replaces, 0u);
  EXPECT_EQ(server.shown[0].summary, QStringLiteral("Velto alerts"));
  EXPECT_EQ(server.shown[0].body, QStringLiteral("New online order #12"));
  EXPECT_EQ(server.shown[0].actions.value(0), QStringLiteral("default"));
  // A click on it (the bus keeps the server's order, so the answer 41 arrived before it).
  server_signal("ActionInvoked", {quint32(41), QStringLiteral("default")});
  ASSERT_TRUE(wait_until([&] { return taps.size() == 1; }));
  EXPECT_EQ(taps, QStringList{QStringLiteral("order:12")});

  desktop.renameChannel(QString::fromUtf8("تنبيهات فيلتو"));
  ASSERT_TRUE(desktop.post(7, QStringLiteral("Order #12 ready"), QStringLiteral("order:12")));
  ASSERT_TRUE(desktop.post(8, QStringLiteral("Table 4 new round"), QStringLiteral("round:4")));
  ASSERT_TRUE(wait_until([&] { return server.shown.size() == 3; }));
  // Id 7 was answered with 41, so its second post replaces 41; id 8 is new, sends 0 and is given
  // 42.
  EXPECT_EQ(server.shown[1].replaces, 41u);
  EXPECT_EQ(server.shown[1].summary, QString::fromUtf8("تنبيهات فيلتو"));
  EXPECT_EQ(server.shown[2].replaces, 0u);

  // Another action, another program's notification and one the server closed say nothing.
  server_signal("ActionInvoked", {quint32(41), QStringLiteral("snooze")});
  server_signal("ActionInvoked", {quint32(99), QStringLiteral("default")});
  server_signal("NotificationClosed", {quint32(41), quint32(2)});
  server_signal("ActionInvoked", {quint32(41), QStringLiteral("default")});
  server_signal("ActionInvoked", {quint32(42), QStringLiteral("default")});
  // The click on 42 was sent last and signals arrive in order, so its payload shows that the four
  // before it were handled; had one of them counted as a tap, the list below would differ.
  ASSERT_TRUE(wait_until([&] { return taps.size() == 2; }));
  EXPECT_EQ(taps, (QStringList{QStringLiteral("order:12"), QStringLiteral("round:4")}));

  // Once closed, the next post of that id is a new notification.
  ASSERT_TRUE(desktop.post(7, QStringLiteral("Order #13 ready"), QStringLiteral("order:13")));
  ASSERT_TRUE(wait_until([&] { return server.shown.size() == 4; }));
  // The close of 41 ended its tie to id 7, so the post sends 0 instead of 41.
  EXPECT_EQ(server.shown[3].replaces, 0u);
}

}  // namespace notifications_test
}  // namespace velto::runner::native

#include "notifications_test.moc"
