// velto as staff start it: a child process, on the offscreen platform or under an Xvfb of the
// test's own (a display found with -displayfd, never a display of the machine).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "host.h"
#include "install_copy.h"
#include "ui_test_support.h"

namespace velto::runner {
namespace {

struct Outcome {
  int exit_code = -1;
  bool crashed = false;
  QString out;
  QString err;
};

QProcessEnvironment offscreen_environment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
  env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(VELTO_FONTS_CONF));
  env.remove(QStringLiteral("VELTO_FIRST_FRAME_PNG"));
  return env;
}

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  Outcome r;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    r.err = QStringLiteral("(did not end within 120 s) ");
  }
  r.exit_code = process.exitCode();
  r.crashed = process.exitStatus() != QProcess::NormalExit;
  r.out = QString::fromUtf8(process.readAllStandardOutput());
  r.err += QString::fromUtf8(process.readAllStandardError());
  return r;
}

bool copy_folder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) return false;
  }
  return true;
}

// A copy of velto in a temporary folder, with whatever data/ a test gives it.
class HostFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    velto = dir.filePath(QStringLiteral("velto"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTO_EXE), velto));
    app_dir = dir.filePath(QStringLiteral("data/qml/Velto/App"));
    shot = dir.filePath(QStringLiteral("first-frame.png"));
  }
  void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  Outcome run_with_shot(const QStringList& arguments) {
    QProcessEnvironment env = offscreen_environment();
    env.insert(QStringLiteral("VELTO_FIRST_FRAME_PNG"), shot);
    return run(velto, arguments, env);
  }
  QTemporaryDir dir;
  QString velto, app_dir, shot;
};

TEST_F(HostFolderTest, HandsTheArgumentsToTheRootInOrderAndEndsWithZeroWhenTheWindowCloses) {
  ASSERT_TRUE(copy_folder(QStringLiteral(VELTO_TEST_APP_DIR), app_dir));
  const struct {
    QStringList arguments;
    QString expected;
  } cases[] = {
      {{"a", "b c"}, "exposed before root: no\narguments: 2\nargument: a\nargument: b c\n"},
      {{}, "exposed before root: no\narguments: 0\n"},
      // Qt's own options are the app's arguments too: the host gives Qt none of them.
      {{"-platform", "xcb", "--", "\xd9\x85"}, "exposed before root: no\narguments: 4\nargument: -platform\n"
                                               "argument: xcb\nargument: --\nargument: \xd9\x85\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(velto, c.arguments, offscreen_environment());
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST_F(HostFolderTest, WithoutAnAppOrWithABrokenRootEndsWithOneBeforeAnyWindowDraws) {
  // No Velto.App in data/.
  Outcome r = run_with_shot({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("Velto.App"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(shot));
  EXPECT_TRUE(r.out.isEmpty());

  // A Velto.App whose root does not parse.
  write(app_dir + QStringLiteral("/qmldir"), "module Velto.App\nVeltoApp 1.0 VeltoApp.qml\n");
  write(app_dir + QStringLiteral("/VeltoApp.qml"), "import QtQuick\nItem {\n    width: (\n}\n");
  r = run_with_shot({QStringLiteral("a")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("VeltoApp.qml:4"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(shot));

  // A root that is no item.
  write(app_dir + QStringLiteral("/VeltoApp.qml"), "import QtQml\nQtObject {}\n");
  r = run_with_shot({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("not an item"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(shot));
}

// The real folder's first page, against the committed screenshot: the boot's splash. A boot that
// finishes can come before the first frame (then the frame is the set-up form), so this one is
// kept behind the splash: a folder stands where the preference file goes, which no user can read
// as a file, and the boot retries. (person_run_test.cpp starts the folders through to their forms.)
void expect_first_page(const QString& folder, const QString& shot) {
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("libvelto_core.so")))) << folder.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("data/qml/Velto/App/qmldir"))));
  QProcessEnvironment env = offscreen_environment();
  env.insert(QStringLiteral("VELTO_FIRST_FRAME_PNG"), shot);
  // The app boots the core: its store and preferences go beside the shot, never into the user's.
  const QString home = QFileInfo(shot).absoluteDir().filePath(QStringLiteral("home"));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/config/Velto/velto/velto.conf")));
  const Outcome r = run(QDir(folder).filePath(QStringLiteral("velto")), {}, env);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  const QImage image(shot);
  const QString reference_path = QStringLiteral(VELTO_RUNNER_TESTDATA "/first-page.png");
  const QImage reference(reference_path);
  ASSERT_FALSE(reference.isNull()) << "no reference; the shot is " << shot.toStdString();
  const ui::ScreenshotDifference d = ui::screenshot_difference(image, reference);
  EXPECT_TRUE(d.same()) << d.pixels << " pixel(s) differ from " << reference_path.toStdString() << " in x "
                        << d.box.left() << ".." << d.box.right() << ", y " << d.box.top() << ".." << d.box.bottom()
                        << "; the shot: " << shot.toStdString();
}

TEST(RuntimeFolderTest, TheBuildTreesFolderShowsTheFirstPage) {
  QTemporaryDir dir;
  dir.setAutoRemove(!::testing::Test::HasFailure());
  expect_first_page(QStringLiteral(VELTO_RUNTIME_DIR), dir.filePath(QStringLiteral("build-tree.png")));
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

TEST(RuntimeFolderTest, AnInstallMovedElsewhereShowsTheFirstPage) {
  QTemporaryDir dir;
  const QString installed = dir.filePath(QStringLiteral("installed"));
  QString why;
  ASSERT_TRUE(testing::copy_install(installed, why)) << why.toStdString();
  const QString moved = dir.filePath(QStringLiteral("moved/elsewhere"));
  QDir().mkpath(dir.filePath(QStringLiteral("moved")));
  ASSERT_TRUE(QDir().rename(installed, moved));
  expect_first_page(moved, dir.filePath(QStringLiteral("moved.png")));
  EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"data", "libvelto_core.so", "velto"}));
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

// An Xvfb of the test's own, on a display number it picks itself.
class Xvfb {
 public:
  explicit Xvfb(const char* screen = "2560x1600x24") {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    // -displayfd 1: the server writes its display number to standard output once it listens.
    server_.start(program, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    if (!server_.waitForStarted(10000)) return;
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(20000)) number += server_.readAllStandardOutput();
    if (number.trimmed().isEmpty()) return;
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }
  ~Xvfb() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished();
  }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

struct Geometry {
  int x, y, width, height;
};

// xwininfo's view of the window titled "velto", once it is mapped; `last_look` says what the last
// look found. The wait is for the window, not a measure of how soon it comes: it is bounded by
// time (a generous one, for a sanitizer build on a busy machine), not by a count of looks, and
// ends as soon as the window shows or the program ends.
std::optional<Geometry> window_geometry(const QString& display, QProcess& velto, QString& last_look) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  const QDeadlineTimer deadline(std::chrono::minutes(3));
  while (!deadline.hasExpired() && velto.state() == QProcess::Running) {
    const Outcome r = run(QStringLiteral("xwininfo"), {"-display", display, "-name", "velto"}, env);
    last_look = QStringLiteral("xwininfo exit %1: %2%3").arg(r.exit_code).arg(r.err, r.out.left(400));
    if (r.exit_code == 0 && r.out.contains(QStringLiteral("IsViewable"))) {
      auto number = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(r.out).captured(1).toInt();
      };
      return Geometry{number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    }
    velto.waitForFinished(100);  // gives the child time to map its window, and notices its end
  }
  return std::nullopt;
}

// The window where a screen has room for it, fitted to one that has not.
TEST(WindowTest, FirstPlaceIsTenTenAtTwelveEightyBySevenTwentyCutAndMovedOntoASmallerScreen) {
  const struct {
    QRect available;
    QRect expected;
  } cases[] = {
      {{0, 0, 2560, 1600}, {10, 10, 1280, 720}},
      {{0, 0, 1290, 730}, {10, 10, 1280, 720}},
      {{0, 0, 1280, 800}, {0, 10, 1280, 720}},
      {{0, 0, 1280, 720}, {0, 0, 1280, 720}},
      {{0, 0, 1024, 600}, {0, 0, 1024, 600}},
      {{0, 32, 1280, 768}, {0, 32, 1280, 720}},     // a panel along the top
      {{1920, 0, 1280, 800}, {1920, 10, 1280, 720}},  // a second screen to the right
      {{}, {10, 10, 1280, 720}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_window_rect(c.available), c.expected)
        << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x" << c.available.height();
  }
}

TEST(WindowTest, OpensTitledVeltoAtTenTenInTwelveEightyBySevenTwentyScaledForTheScreen) {
  Xvfb xvfb;
  if (xvfb.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
  Xvfb tablet("1280x800x24");
  if (tablet.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
  const struct {
    QString scale;
    const Xvfb* screen;
    Geometry expected;
  } cases[] = {
      {"1", &xvfb, {10, 10, 1280, 720}},
      {"1.25", &xvfb, {13, 13, 1600, 900}},  // Qt rounds the scaled origin (12.5)
      {"1", &tablet, {0, 10, 1280, 720}},    // wholly on a 1280 x 800 screen
  };
  // The app boots the core: its store and preferences go into a home of the test's own, never
  // into the user's (where a second run of the suite, or the user's own terminal, holds the store).
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const auto& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("DISPLAY"), c.screen->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), c.scale);
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(VELTO_FONTS_CONF));
    env.remove(QStringLiteral("VELTO_FIRST_FRAME_PNG"));
    QProcess velto;
    velto.setProcessEnvironment(env);
    velto.start(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), {});
    ASSERT_TRUE(velto.waitForStarted(10000));
    QString last_look;
    QElapsedTimer waited;
    waited.start();
    const std::optional<Geometry> g = window_geometry(c.screen->display(), velto, last_look);
    const qint64 waited_ms = waited.elapsed();
    velto.terminate();
    if (!velto.waitForFinished(10000)) velto.kill();
    velto.waitForFinished();
    ASSERT_TRUE(g.has_value()) << "no window titled velto at scale " << c.scale.toStdString() << " after "
                               << waited_ms << " ms (the last look: " << last_look.toStdString()
                               << "): " << velto.readAllStandardError().toStdString();
    EXPECT_EQ(g->x, c.expected.x) << "scale " << c.scale.toStdString();
    EXPECT_EQ(g->y, c.expected.y) << "scale " << c.scale.toStdString();
    EXPECT_EQ(g->width, c.expected.width) << "scale " << c.scale.toStdString();
    EXPECT_EQ(g->height, c.expected.height) << "scale " << c.scale.toStdString();
  }
}

}  // namespace
}  // namespace velto::runner
