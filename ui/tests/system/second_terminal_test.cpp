// Two terminals of one branch on the same stand-in: the first (in this process) seats T1 and sends
// a round to the kitchen; a second terminal, a process of its own (this program again, as the peer
// below) with its own home folder and store, enrols on the same stand-in, and its floor shows T1
// seated while the round's bill is open, the other tables free. Then the first moves the party by
// the floor's Move, T1 -> T2 -> T4 -> T2 -> T4, each once the second says it watches (a file in a
// folder both know), and the second sees each move on its floor, through the stand-in's live
// events, and prints how long it took. With the LAN on, the two find each other as peers.
//
// The LAN: the test runs itself again inside a network namespace of its own (`unshare -n`, else
// `unshare -rn` through a user namespace), its loopback brought up, so that both terminals run their
// LAN on 127.0.0.1 without meeting the machine's other terminals and tests: the first holds the
// LAN's port, the second one of its own. Where no namespace can be made (user namespaces not
// allowed), it runs where it is with the LAN off: the stand-in hands out no LAN secret, so neither
// terminal starts its LAN, and the second terminal learns of T1 from the stand-in alone.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcloud/dev_cloud.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

const QString kEspresso = QStringLiteral("tile-d684ee2a-c550-5d76-8476-18f9409ef91d");
const QString kT1 = QStringLiteral("table-b1e9d8cb-a6c9-5783-871c-9c58c232039a");
const QString kT2 = QStringLiteral("table-0452fc1e-c55c-542d-b693-122c0cdfc4b8");
const QString kT4 = QStringLiteral("table-c3f1bdb3-4af8-5cd6-9fa3-305394a8c87c");

// The party's moves the first terminal makes while the second watches: T1 -> T2 -> T4 -> T2 -> T4
// (the last one the same act as the second, made again).
struct Move {
  QString from, to;
};
const Move kMoves[] = {{kT1, kT2}, {kT2, kT4}, {kT4, kT2}, {kT2, kT4}};
// How long the second terminal waits to see a move: a quarter of the quiet pull's minute, a bound
// on being told at all, not a speed (the figures are printed).
constexpr int kSeenWithinMs = 15000;

// What the test hands the peer process.
const char* const kPeerUrl = "VELTO_PEER_BASE_URL";
const char* const kPeerHome = "VELTO_PEER_HOME";
const char* const kPeerLan = "VELTO_PEER_LAN";  // the first terminal's LAN port; "off": no LAN
const char* const kPeerSteps = "VELTO_PEER_STEPS";  // the folder the two write their steps' files in
const char* const kInNamespace = "VELTO_SECOND_TERMINAL_NETNS";

// The loopback of a new network namespace is down: up it goes.
bool loopback_up() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  ::close(fd);
  return up;
}

// The arguments of `unshare` that make a network namespace here, if any do.
QStringList namespace_arguments() {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) return {};
  for (const QStringList& args : {QStringList{QStringLiteral("-n")}, QStringList{QStringLiteral("-rn")}}) {
    QProcess probe;
    probe.start(unshare, args + QStringList{QStringLiteral("true")});
    if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) return args;
  }
  return {};
}

std::string current_test() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}


// The terminal's LAN as the bridge reports it: {running, tcpPort, lastError, peerCount, beaconOk}.
QVariantMap lan_status(Terminal& t) {
  QQmlComponent component(&t.engine());
  component.setData(R"(
import QtQml
import Velto.CoreBridge
QtObject {
    function status() {
        const r = Core.lanStatus()
        return r.ok ? { running: r.value.running, tcpPort: r.value.tcpPort, lastError: r.value.lastError,
                        peerCount: r.value.peerCount, beaconOk: r.value.beaconOk } : {}
    }
}
)",
                    QUrl());
  std::unique_ptr<QObject> probe(component.create());
  if (probe == nullptr) {
    ADD_FAILURE() << component.errorString().toStdString();
    return {};
  }
  QVariant status;
  QMetaObject::invokeMethod(probe.get(), "status", Q_RETURN_ARG(QVariant, status));
  return status.toMap();
}

// Enrolled with the code and signed in as Youssef the waiter, on his floor.
bool enrol_waiter(Terminal& t) {
  return t.enrol_and_enter(QStringLiteral("2468")) && t.wait(QStringLiteral("screen-floor"));
}

QString urgency(Terminal& t, const QString& table) { return t.property_of(table, "urgency").toString(); }

TEST(SecondTerminal, SeesT1SeatedWhileTheFirstTerminalsRoundIsOpen) {
  if (qEnvironmentVariable(kInNamespace) != QStringLiteral("1")) {
    const QStringList args = namespace_arguments();
    if (!args.isEmpty()) {
      // The same test again, inside a network namespace of its own.
      QProcess inner;
      inner.setProcessChannelMode(QProcess::ForwardedChannels);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QString::fromLatin1(kInNamespace), QStringLiteral("1"));
      inner.setProcessEnvironment(env);
      inner.start(QStandardPaths::findExecutable(QStringLiteral("unshare")),
                  args + QStringList{QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                                     QStringLiteral("--gtest_filter=") + QString::fromStdString(current_test())});
      ASSERT_TRUE(inner.waitForStarted(30000));
      ASSERT_TRUE(inner.waitForFinished(-1));
      EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(inner.exitCode(), 0) << "the test inside its network namespace failed (its output is above)";
      return;
    }
    std::printf("second terminal: no network namespace can be made here; the terminals run with the LAN off\n");
  }
  const bool lan = qEnvironmentVariable(kInNamespace) == QStringLiteral("1");
  if (lan) {
    ASSERT_TRUE(loopback_up()) << "the namespace's loopback: " << std::strerror(errno);
  }

  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string()) + QStringLiteral("/first");
  const QString peer_home = QString::fromStdString(dir.path().string()) + QStringLiteral("/second");
  QDir().mkpath(home + QStringLiteral("/data"));
  QDir().mkpath(peer_home + QStringLiteral("/data"));
  auto log = std::make_shared<day::Log>();
  auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                  .state_file = dir.file("devcloud.db"),
                                  .lan = lan,
                                  .log = [log](const std::string& line) { log->add(line); }});
  ASSERT_TRUE(started.has_value()) << started.error().display();
  std::unique_ptr<DevCloud> cloud = std::move(*started);

  // The first terminal: T1 seated with two covers, a round of two espressos sent to the kitchen.
  Terminal t(home, cloud->base_url(), "velto.motion=reduced\n");
  ASSERT_TRUE(enrol_waiter(t)) << "the first terminal's waiter on his floor";
  ASSERT_TRUE(t.wait_until(kT1, [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("free"); }));
  ASSERT_TRUE(t.tap(kT1));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-seatAndOrder")));
  while (t.property_of(QStringLiteral("floor-detail-covers"), "value").toInt() > 2) {
    const int before = t.property_of(QStringLiteral("floor-detail-covers"), "value").toInt();
    ASSERT_TRUE(t.tap(QStringLiteral("stepper-minus")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("floor-detail-covers"),
                             [&](QQuickItem* s) { return s->property("value").toInt() == before - 1; }));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-seatAndOrder")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
  for (int count = 1; count <= 2; ++count) {
    ASSERT_TRUE(t.tap(kEspresso));
    ASSERT_TRUE(t.wait_until(QStringLiteral("cart-count"),
                             [&](QQuickItem* c) { return c->property("text").toString() == QString::number(count); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.property_of(QStringLiteral("screen-sell"), "sell.busy") == false; }, kWaitMs));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-sell"))) << "the round sent";
  // The round's bill open at the service, as the first terminal's pull brings it back.
  const std::string store = store_file(home);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return query(store, day::bill_sql("json_extract(data, '$.status')").c_str()) ==
               std::vector<std::vector<std::string>>{{"open"}};
      },
      kWaitMs))
      << "T1's bill at the service";
  EXPECT_TRUE(t.wait_until(kT1, [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("seated"); }));

  // The first terminal's LAN: on the LAN's own port in the namespace, or off.
  QString first_port = QStringLiteral("off");
  if (lan) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return lan_status(t).value(QStringLiteral("running")).toBool(); }, kWaitMs))
        << "the first terminal's LAN: " << lan_status(t).value(QStringLiteral("lastError")).toString().toStdString();
    first_port = lan_status(t).value(QStringLiteral("tcpPort")).toString();
    EXPECT_FALSE(first_port.isEmpty());
  } else {
    EXPECT_FALSE(lan_status(t).value(QStringLiteral("running")).toBool()) << "no LAN secret, no LAN";
  }

  // The second terminal, while the round is open; this terminal keeps running meanwhile.
  QProcess peer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kPeerUrl), QString::fromStdString(cloud->base_url()));
  env.insert(QString::fromLatin1(kPeerHome), peer_home);
  env.insert(QString::fromLatin1(kPeerLan), first_port);
  const QString steps = QString::fromStdString(dir.path().string()) + QStringLiteral("/steps");
  QDir().mkpath(steps);
  env.insert(QString::fromLatin1(kPeerSteps), steps);
  peer.setProcessEnvironment(env);
  peer.setProcessChannelMode(QProcess::SeparateChannels);
  peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SecondTerminalPeer.*")});
  ASSERT_TRUE(peer.waitForStarted(30000));
  QByteArray out, err;
  const auto pump = [&] {
    out += peer.readAllStandardOutput();
    err += peer.readAllStandardError();
  };
  // The party moved by the floor's Move, each once the second terminal watches.
  const bool ready = QTest::qWaitFor(
      [&] {
        pump();
        return QFile::exists(steps + QStringLiteral("/ready")) || peer.state() == QProcess::NotRunning;
      },
      6 * kWaitMs);
  if (ready && QFile::exists(steps + QStringLiteral("/ready"))) {
    int step = 0;
    for (const Move& m : kMoves) {
      ++step;
      SCOPED_TRACE(step);
      if (t.find(QStringLiteral("floor-detail-move")) == nullptr || t.property_of(m.from, "selected") != true) {
        ASSERT_TRUE(t.tap(m.from));
      }
      ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-move")));
      ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-move")));
      ASSERT_TRUE(t.wait(QStringLiteral("floor-move-banner")));
      ASSERT_TRUE(t.tap(m.to));
      ASSERT_TRUE(t.wait_until(m.from, [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("free"); }));
      ASSERT_TRUE(t.wait_until(m.to, [](QQuickItem* g) { return g->property("urgency").toString() != QStringLiteral("free"); }));
      QFile written(steps + QStringLiteral("/moved-") + QString::number(step));
      ASSERT_TRUE(written.open(QIODevice::WriteOnly));
      written.close();
      pump();
    }
  }
  const bool ended = QTest::qWaitFor(
      [&] {
        pump();
        return peer.state() == QProcess::NotRunning;
      },
      6 * kWaitMs);
  if (!ended) {
    peer.kill();
    peer.waitForFinished();
  }
  out += peer.readAllStandardOutput();
  err += peer.readAllStandardError();
  ASSERT_TRUE(ended) << "the second terminal did not finish:\n" << out.toStdString() << err.toStdString();
  EXPECT_EQ(peer.exitCode(), 0) << "the second terminal:\n" << out.toStdString() << err.toStdString();
  for (const QByteArray& line : out.split('\n')) {
    if (line.startsWith("second terminal:")) std::printf("%s\n", line.constData());
  }
  EXPECT_TRUE(out.contains("second terminal: T1 seated")) << out.toStdString();
  EXPECT_TRUE(out.contains("second terminal: saw move 4 ")) << out.toStdString();
  EXPECT_FALSE(out.contains("[  SKIPPED ]")) << out.toStdString();

  // The party at T4 on the first terminal, with its bill.
  EXPECT_NE(urgency(t, kT4), QStringLiteral("free"));
  EXPECT_EQ(urgency(t, kT1), QStringLiteral("free"));
  EXPECT_EQ(log->unserved(), std::vector<std::string>{}) << "every request of both terminals served";
}

// The second terminal, as the test above starts it (skipped when run alone): enrols on the
// stand-in it is given, its waiter signs in, and its floor shows T1 seated and T2 free. With the
// LAN on, its own LAN runs on a port other than the first terminal's.
TEST(SecondTerminalPeer, ShowsT1Seated) {
  const QString base_url = qEnvironmentVariable(kPeerUrl);
  const QString home = qEnvironmentVariable(kPeerHome);
  if (base_url.isEmpty() || home.isEmpty()) GTEST_SKIP() << "started by SecondTerminal.* only";
  const QString first_port = qEnvironmentVariable(kPeerLan);

  Terminal t(home, base_url.toStdString(), "velto.motion=reduced\n");
  ASSERT_TRUE(enrol_waiter(t)) << "the second terminal's waiter on his floor";
  EXPECT_TRUE(t.wait_until(kT1, [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("seated"); }))
      << "T1 on the second terminal: " << urgency(t, kT1).toStdString();
  EXPECT_EQ(urgency(t, kT2), QStringLiteral("free"));
  const QString dir = qEnvironmentVariable("VELTO_WALKTHROUGH_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir + QStringLiteral("/second-terminal"));
    EXPECT_TRUE(t.settled().save(dir + QStringLiteral("/second-terminal/floor.png")));
  }
  if (first_port != QStringLiteral("off")) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return lan_status(t).value(QStringLiteral("running")).toBool(); }, kWaitMs))
        << "the second terminal's LAN: " << lan_status(t).value(QStringLiteral("lastError")).toString().toStdString();
    const QString port = lan_status(t).value(QStringLiteral("tcpPort")).toString();
    EXPECT_FALSE(port.isEmpty());
    EXPECT_NE(port, first_port) << "the second terminal's LAN on a port of its own";
    // The two find each other on this machine's loopback alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lan_status(t).value(QStringLiteral("peerCount")).toUInt() >= 1; }, kWaitMs))
        << "the second terminal's LAN found no peer (beacon bound: "
        << lan_status(t).value(QStringLiteral("beaconOk")).toBool() << ")";
    std::printf("second terminal: LAN on port %s (the first terminal's: %s), %u peer\n", qPrintable(port),
                qPrintable(first_port), lan_status(t).value(QStringLiteral("peerCount")).toUInt());
  }
  if (!::testing::Test::HasFailure()) std::printf("second terminal: T1 seated, T2 free\n");
  std::fflush(stdout);

  // Each move of the first terminal, seen here: the party's new table taken, the one it left free.
  const QString steps = qEnvironmentVariable(kPeerSteps);
  if (steps.isEmpty() || ::testing::Test::HasFailure()) return;
  QFile ready(steps + QStringLiteral("/ready"));
  ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
  ready.close();
  int step = 0;
  for (const Move& m : kMoves) {
    ++step;
    const QString name = steps + QStringLiteral("/moved-") + QString::number(step);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(name); }, 6 * kWaitMs)) << "the first terminal's move " << step;
    QElapsedTimer seen;
    seen.start();
    const bool shown = QTest::qWaitFor(
        [&] { return urgency(t, m.from) == QStringLiteral("free") && urgency(t, m.to) != QStringLiteral("free"); },
        kSeenWithinMs);
    EXPECT_TRUE(shown) << "move " << step << " not seen within " << kSeenWithinMs << " ms: " << urgency(t, m.from).toStdString()
                       << " / " << urgency(t, m.to).toStdString();
    std::printf("second terminal: saw move %d after %lld ms\n", step, static_cast<long long>(seen.elapsed()));
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace velto::devcloud
