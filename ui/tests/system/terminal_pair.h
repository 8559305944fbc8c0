// Two terminals of one branch on the one stand-in of a test, for the end-to-end tests that need a
// second device: the first terminal in the test's process and a peer, the same test program again
// as a process of its own (its home, its store, its core), working one test of its own that the
// first starts. The two keep step through a folder both know: each writes a file named for a step
// once it did it (`say`), and the other waits for that file before its next step (`heard`). The
// peer's output goes to the test's own. Header only, over the driver (ui/tests/system/terminal_driver.h).
//
//   Peer peer(dir, cloud->base_url(), "TerminalFooPeer.*");     // the first terminal's test
//   ASSERT_TRUE(peer.heard("ready"));
//   peer.say("on-page");
//
//   const std::optional<PeerSide> side = PeerSide::here();      // the peer's test
//   if (!side) GTEST_SKIP() << "started by TerminalFoo.* only";
//   Terminal t(side->home, side->base_url, ...);
//   side->say("ready");
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {

// What the peer is handed: the stand-in's address, its home and the steps' folder.
inline constexpr const char* kPairUrl = "VELTO_PAIR_BASE_URL";
inline constexpr const char* kPairHome = "VELTO_PAIR_HOME";
inline constexpr const char* kPairSteps = "VELTO_PAIR_STEPS";

// The steps' folder as one side of the pair sees it.
class Cues {
 public:
  explicit Cues(QString dir) : dir_(std::move(dir)) {}
  // This side did `step`.
  void say(const char* step) const {
    QFile file(path(step));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "the step's file " << step;
  }
  // Until the other side said `step`, while `going` holds (the other side still runs); false when
  // it did not say it within the driver's wait.
  bool heard(const char* step, const std::function<bool()>& going = {}) const {
    const QString file = path(step);
    const bool said = wait_for([&] { return QFile::exists(file) || (going && !going()); });
    return said && QFile::exists(file);
  }

 private:
  QString path(const char* step) const { return dir_ + u'/' + QString::fromLatin1(step); }
  QString dir_;
};

// The peer, started by the first terminal's test: this program again with the gtest filter
// `filter`, its home and the steps' folder under `dir`. Ended (killed if need be) when it goes.
class Peer {
 public:
  Peer(const QString& dir, const std::string& base_url, const QString& filter)
      : steps_(dir + QStringLiteral("/steps")), cues_(steps_) {
    const QString home = dir + QStringLiteral("/peer");
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(steps_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPairUrl), QString::fromStdString(base_url));
    env.insert(QString::fromLatin1(kPairHome), home);
    env.insert(QString::fromLatin1(kPairSteps), steps_);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    EXPECT_TRUE(process_.waitForStarted(30000)) << "the peer did not start: " << process_.errorString().toStdString();
  }
  ~Peer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(30000);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void say(const char* step) const { cues_.say(step); }
  // Until the peer said `step`; false when it ended first or did not say it in time.
  bool heard(const char* step) {
    return cues_.heard(step, [this] { return process_.state() != QProcess::NotRunning; });
  }
  // Until the peer ended: true when it ended by itself with status 0 (its failures are in the
  // output above).
  bool ended_well() {
    (void)wait_for([this] { return process_.state() == QProcess::NotRunning; }, 3 * kWaitMs);
    return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }

 private:
  QString steps_;
  Cues cues_;
  QProcess process_;
};

// The peer's side of the pair: its home, the stand-in's address and the steps' folder; none when
// this process was not started as a peer (its test then skips).
struct PeerSide {
  QString home;
  std::string base_url;
  Cues cues;

  static std::optional<PeerSide> here() {
    const QString url = qEnvironmentVariable(kPairUrl);
    const QString home = qEnvironmentVariable(kPairHome);
    const QString steps = qEnvironmentVariable(kPairSteps);
    if (url.isEmpty() || home.isEmpty() || steps.isEmpty()) return std::nullopt;
    return PeerSide{home, url.toStdString(), Cues(steps)};
  }
  void say(const char* step) const { cues.say(step); }
  // The first terminal ends its peer when it fails: no need to watch it here.
  bool heard(const char* step) const { return cues.heard(step); }
};

}  // namespace velto::devcloud
