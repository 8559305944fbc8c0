// The built velto stopped by a signal, as a service manager, a shutdown or `kill` stop a till: the
// program of the run-time folder as a child process with a home of its own (HOME and the XDG
// folders), on the offscreen platform, worked by a script of steps (runner/drive.h) against the
// stand-in of the cloud service in this process, whose address its boot takes from a library
// preloaded into it (ui/testing/cloud_address_preload.cpp: the program itself runs unchanged).
//
// SIGTERM comes mid-charge (as the charge is tapped), mid-drain (the service has applied the sale
// and its answer is on its way), mid-pull (the service is answering a pull) and while the service
// is silent mid-drain (it applied the sale and answers nothing more, as a frozen service would):
// each time the program ends with status 0 within a few seconds (the requests in flight cut), its
// store closed (no write-ahead log or shared memory file left) and the sale kept; at the next
// start every sale reaches the service, each once. SIGINT and SIGHUP end it the same way; a second
// signal ends it at once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "devcloud/dev_cloud.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_driver.h"
#include "ui/tests/system/terminal_process.h"

namespace velto::devcloud {
namespace {

constexpr int kEndMs = 60000;  // a program that has not ended by then hangs

// What the stand-in's log shows, and the signal it sends when a line it waits for comes.
class Watch {
 public:
  static constexpr std::string_view kReplay = "POST /sync/replay 200 ";

  // Each request's line, written on the server's thread before its answer goes: a frozen service
  // holds here every answer until thawed.
  void line(const std::string& text) {
    std::unique_lock lock(mutex_);
    if (text.starts_with(kReplay)) replayed_.insert(text.substr(kReplay.size()));
    if (pid_ != 0 && text.starts_with(armed_) && static_cast<std::int64_t>(replayed_.size()) >= sales_) {
      if (!freeze_) ::kill(pid_, SIGTERM);
      frozen_ = freeze_;
      pid_ = 0;
      sent_ = true;
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !frozen_; });
  }
  // SIGTERM to `pid` at the first line that starts with `start` once the service has taken
  // `sales` sales (their replays, by key, counted from the stand-in's start): on the replay that
  // takes the last of them, or on the first pull after it. With `freeze` no signal: from that
  // line on the service answers nothing until thawed (the test signals).
  void arm(qint64 pid, std::string start, std::int64_t sales, bool freeze = false) {
    std::lock_guard lock(mutex_);
    pid_ = static_cast<pid_t>(pid);
    armed_ = std::move(start);
    sales_ = sales;
    sent_ = false;
    freeze_ = freeze;
  }
  bool sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void thaw() {
    std::lock_guard lock(mutex_);
    frozen_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> replayed_;  // the keys the service took
  pid_t pid_ = 0;
  std::string armed_;
  std::int64_t sales_ = 0;
  bool sent_ = false;
  bool freeze_ = false;
  bool frozen_ = false;
};

struct Ended {
  bool normal = false;  // ended by itself, not killed by a signal
  int code = -1;
  qint64 after_signal_ms = -1;
  QString out, err;
};

class TerminalStop : public ::testing::Test {
 protected:
  void SetUp() override {
    home = QString::fromStdString(dir.file("home"));
    make_terminal_home(home);
  }

  void start_cloud() {
    auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                    .state_file = dir.file("devcloud.db"),
                                    .log = [this](const std::string& l) { watch.line(l); }});
    ASSERT_TRUE(started.has_value()) << started.error().display();
    cloud = std::move(*started);
  }

  QString store() const { return terminal_store(home); }
  bool store_closed() const {
    return QFileInfo::exists(store()) && !QFileInfo::exists(store() + QStringLiteral("-wal")) &&
           !QFileInfo::exists(store() + QStringLiteral("-shm"));
  }

  // velto working `steps` (a last step that waits for good keeps it running until a signal).
  std::unique_ptr<QProcess> start(const QByteArray& steps) {
    const QString script = QString::fromStdString(dir.file("steps-" + std::to_string(++runs) + ".txt"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("size 1280 800\n" + steps);
    file.close();
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(terminal_environment(home, script, cloud ? cloud->base_url() : std::string()));
    process->start(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), {});
    EXPECT_TRUE(process->waitForStarted(30000));
    return process;
  }

  // Reads standard output until a line starting with `start` came; false when the program ended
  // first or nothing came within the wait.
  static bool printed(QProcess& p, QString& out, const QString& start, int wait_ms = 300000) {
    QElapsedTimer waited;
    waited.start();
    const auto came = [&] {
      for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(start)) return true;
      }
      return false;
    };
    while (waited.elapsed() < wait_ms) {
      if (came()) return true;
      if (p.state() == QProcess::NotRunning) {
        // What it wrote before it ended.
        out += QString::fromUtf8(p.readAllStandardOutput());
        return came();
      }
      if (p.waitForReadyRead(200)) out += QString::fromUtf8(p.readAllStandardOutput());
    }
    return false;
  }

  static Ended finish(QProcess& p, QString out, const QElapsedTimer* since_signal) {
    Ended e;
    if (!p.waitForFinished(kEndMs)) {
      p.kill();
      p.waitForFinished();
      e.err = QStringLiteral("(did not end within %1 s) ").arg(kEndMs / 1000);
    }
    if (since_signal != nullptr && since_signal->isValid()) e.after_signal_ms = since_signal->elapsed();
    e.normal = p.exitStatus() == QProcess::NormalExit;
    e.code = p.exitCode();
    e.out = out + QString::fromUtf8(p.readAllStandardOutput());
    e.err += QString::fromUtf8(p.readAllStandardError());
    return e;
  }

  std::int64_t sales_here() {
    const auto rows = query(store().toStdString(), "SELECT COUNT(*) FROM ledger_orders");
    return rows.empty() ? -1 : std::stoll(rows[0][0]);
  }
  std::int64_t sales_applied() {
    const auto rows = query(dir.file("devcloud.db"), "SELECT COUNT(*) FROM applied WHERE op = 'create_order'");
    return rows.empty() ? -1 : std::stoll(rows[0][0]);
  }

  testing::TempDir dir;
  QString home;
  Watch watch;
  std::unique_ptr<DevCloud> cloud;
  int runs = 0;
};

// One espresso by card, up to the tap on "Charge"; then the print line the test waits for, and a
// wait that lasts until the signal comes.
const QByteArray kSale =
    "wait role-shell\n"
    "tap rail-tab-0\n"
    "wait screen-sell\n"
    "tap category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b\n"
    "tap tile-d684ee2a-c550-5d76-8476-18f9409ef91d\n"
    "text cart-count 1\n"
    "tap cart-cta\n"
    "wait charge-sheet\n"
    "tap charge-method-55cbef53-26e9-5554-93ae-e885626f6816\n"
    "tap charge-charge\n"
    "print role-shell outbox.state\n"
    "wait never-shown\n";

std::string said(const Ended& e) { return "stdout: " + e.out.toStdString() + "\nstderr: " + e.err.toStdString(); }

TEST_F(TerminalStop, SigtermMidChargeMidDrainAndMidPullClosesTheStoreAndKeepsEverySale) {
  ASSERT_NO_FATAL_FAILURE(start_cloud());
  {
    auto velto = start(
        "wait setup-form\ntap setup-code\ntype 12345678\ntap setup-activate\nwait pin-pad\n"
        "tap pin-key-1\ntap pin-key-2\ntap pin-key-3\ntap pin-key-4\ntap teller-sign-in\nwait role-shell\nquit\n");
    const Ended e = finish(*velto, {}, nullptr);
    ASSERT_TRUE(e.normal && e.code == 0) << "enrolled and signed in: " << said(e);
  }
  ASSERT_EQ(sales_here(), 0);

  const struct {
    const char* when;
    // The stand-in's line at which the signal goes, once the charge was tapped; none: at once.
    const char* line;
    bool silent = false;  // the service answers nothing from that line on; the signal goes then
  } cases[] = {{"mid-charge", nullptr},
               {"mid-drain", "POST /sync/replay 200 "},
               {"mid-pull", "POST /sync/pull 200 "},
               {"with the service silent mid-drain", "POST /sync/replay 200 ", true}};
  std::int64_t sales = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    auto velto = start(kSale);
    ++sales;
    // Armed before the sale is made: its drain may answer before this test reads the tap's line.
    if (c.line != nullptr) watch.arm(velto->processId(), c.line, sales, c.silent);
    QString out;
    ASSERT_TRUE(printed(*velto, out, QStringLiteral("role-shell outbox.state"))) << said(finish(*velto, out, nullptr));
    QElapsedTimer since_signal;
    if (c.line == nullptr) {
      ::kill(static_cast<pid_t>(velto->processId()), SIGTERM);
      since_signal.start();
    } else {
      // The sale's own drain, and the pull after it, are on their way now or soon.
      while (!watch.sent() && velto->state() == QProcess::Running) velto->waitForFinished(20);
      if (c.silent) ::kill(static_cast<pid_t>(velto->processId()), SIGTERM);
      since_signal.start();
      EXPECT_TRUE(watch.sent()) << "no " << c.line << " came once the service had the sale";
    }
    const Ended e = finish(*velto, out, &since_signal);
    watch.thaw();
    std::printf("%s: ended %lld ms after SIGTERM\n", c.when, static_cast<long long>(e.after_signal_ms));
    EXPECT_TRUE(e.normal) << "killed by the signal: " << said(e);
    // 0: every core ended within the exit's limit of two seconds, its store closed (a core still
    // working then fails the exit), so no stop waits on an answer that does not come.
    EXPECT_EQ(e.code, 0) << said(e);
    EXPECT_TRUE(e.err.contains(QStringLiteral("SIGTERM"))) << said(e);
    EXPECT_TRUE(store_closed()) << "the store was left open: " << said(e);
    EXPECT_EQ(sales_here(), sales) << "the sale made before the signal is kept";
    const auto integrity = query(store().toStdString(), "PRAGMA integrity_check");
    ASSERT_FALSE(integrity.empty());
    EXPECT_EQ(integrity[0][0], "ok");
  }

  // The next start sends whatever is still queued: every sale reaches the service once; then a
  // SIGTERM at rest ends the program as cleanly.
  auto velto = start("wait role-shell\nprint role-shell outbox.state\nwait never-shown\n");
  QString out;
  ASSERT_TRUE(printed(*velto, out, QStringLiteral("role-shell outbox.state"))) << said(finish(*velto, out, nullptr));
  ASSERT_TRUE(wait_for([&] { return sales_applied() == sales; })) << sales_applied() << " of " << sales << " sales applied";
  ASSERT_TRUE(wait_for([&] {
    return query(store().toStdString(),
                 "SELECT COUNT(*) FROM outbox WHERE op_type = 'create_order' AND status IN ('pending', 'inflight', 'dead')")[0][0] ==
           "0";
  })) << "sales still queued";
  ::kill(static_cast<pid_t>(velto->processId()), SIGTERM);
  const Ended e = finish(*velto, out, nullptr);
  EXPECT_TRUE(e.normal && e.code == 0) << said(e);
  EXPECT_TRUE(store_closed());
  EXPECT_EQ(sales_here(), sales);
  EXPECT_EQ(sales_applied(), sales) << "each sale applied once";
}

// On a terminal not yet enrolled (no service needed): SIGINT and SIGHUP close it as SIGTERM does;
// a second signal after the first ends it at once, its store left as a killed program leaves it.
TEST_F(TerminalStop, SigintAndSighupCloseAsSigtermAndASecondSignalEndsAtOnce) {
  for (int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto velto = start("wait setup-form\nprint setup-form objectName\nwait never-shown\n");
    QString out;
    ASSERT_TRUE(printed(*velto, out, QStringLiteral("setup-form objectName"))) << said(finish(*velto, out, nullptr));
    ::kill(static_cast<pid_t>(velto->processId()), signal);
    const Ended e = finish(*velto, out, nullptr);
    EXPECT_TRUE(e.normal && e.code == 0) << said(e);
    EXPECT_TRUE(e.err.contains(signal == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGHUP"))) << said(e);
    EXPECT_TRUE(store_closed()) << said(e);
  }
  // Two signals one right after the other: whichever the handler takes first, the other finds
  // the default action back in place.
  auto velto = start("wait setup-form\nprint setup-form objectName\nwait never-shown\n");
  QString out;
  ASSERT_TRUE(printed(*velto, out, QStringLiteral("setup-form objectName"))) << said(finish(*velto, out, nullptr));
  const auto pid = static_cast<pid_t>(velto->processId());
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGINT);
  const Ended e = finish(*velto, out, nullptr);
  EXPECT_FALSE(e.normal) << "the second signal did not end it at once: " << said(e);
}

}  // namespace
}  // namespace velto::devcloud
