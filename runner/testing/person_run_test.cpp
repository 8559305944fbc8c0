// velto as a person meets it: the built program (and an install of it moved to a folder whose path
// has spaces) started as a child process with a home of its own, worked through a script of steps
// (runner/drive.h: wait for what the screen shows, tap, type, take a picture), on the offscreen
// platform with the software scene graph and only the bundled fonts. Each picture is compared
// pixel for pixel with the reference of its screen: the sign-in screens' references are the ones
// their screen tests compare too (ui/testdata/auth), so the program and its test hosts cannot show
// two different things. VELTO_WRITE_RUN_SHOTS=<dir> writes this test's own shots there as well (to
// make new references for testdata/signed-in).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "install_copy.h"
#include "ui_test_support.h"

namespace velto::runner::person_run_test {
namespace {

constexpr uid_t kNobody = 65534;

// A home of its own for one run of velto: its folders, its preference file and its store.
struct Home {
  QString root;
  QString fonts_conf = QStringLiteral(VELTO_FONTS_CONF);
  // The first wait of the boot's retries (VELTO_BOOT_RETRY_MS) when set; the program's own else.
  QString boot_retry_ms;
  QString config_file() const { return root + QStringLiteral("/config/Velto/velto/velto.conf"); }
  QString store_file() const { return root + QStringLiteral("/data/Velto/velto/velto.db"); }
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts_conf);
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.remove(QStringLiteral("VELTO_FIRST_FRAME_PNG"));
    if (boot_retry_ms.isEmpty())
      env.remove(QStringLiteral("VELTO_BOOT_RETRY_MS"));
    else
      env.insert(QStringLiteral("VELTO_BOOT_RETRY_MS"), boot_retry_ms);
    return env;
  }
  void make() const {
    for (const char* folder : {"/config/Velto/velto", "/data/Velto/velto", "/cache", "/run"}) {
      QDir().mkpath(root + QString::fromLatin1(folder));
    }
    QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
  }
  // The display preferences a person chose before (written as the program writes them).
  void prefer(const QByteArray& lines) const {
    QFile file(config_file());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\n" + lines);
  }
};

struct Ran {
  int exit_code = -1;
  QString out, err;
  // The value of a `print` step's line "NAME PATH: value"; empty when the run printed none.
  QString printed(const QString& what) const {
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(what) + QStringLiteral(": (.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(out).captured(1);
  }
};

// velto at `program` working `script` (its pictures land beside it, in `folder`); as `uid` when set.
std::unique_ptr<QProcess> start(const QString& program, const QString& folder, const QByteArray& script,
                                const Home& home, std::optional<uid_t> uid = std::nullopt) {
  const QString script_file = QDir(folder).filePath(QStringLiteral("steps.txt"));
  QFile file(script_file);
  if (!file.open(QIODevice::WriteOnly)) return nullptr;
  file.write(script);
  file.close();
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = home.environment();
  env.insert(QStringLiteral("VELTO_DRIVE"), script_file);
  process->setProcessEnvironment(env);
  if (uid) {
    // The user's own folder as the working one: the test's may be closed to that user.
    process->setWorkingDirectory(folder);
    const uid_t id = *uid;
    process->setChildProcessModifier([id] {
      // Between fork and exec: only async-signal-safe calls.
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
    });
  }
  process->start(program, {});
  return process;
}

Ran finish(QProcess& process) {
  Ran r;
  if (!process.waitForFinished(300000)) {
    process.kill();
    process.waitForFinished();
    r.err = QStringLiteral("(did not end within 300 s) ");
  }
  r.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = QString::fromUtf8(process.readAllStandardOutput());
  r.err += QString::fromUtf8(process.readAllStandardError());
  return r;
}

Ran run(const QString& program, const QString& folder, const QByteArray& script, const Home& home) {
  auto process = start(program, folder, script, home);
  if (!process) return {};
  return finish(*process);
}

void expect_matches(const QString& shot, const QString& reference) {
  const QImage image(shot);
  const QImage expected(reference);
  ASSERT_FALSE(image.isNull()) << "no shot " << shot.toStdString();
  if (const QString dir = qEnvironmentVariable("VELTO_WRITE_RUN_SHOTS"); !dir.isEmpty()) {
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(QFileInfo(reference).fileName()), "PNG", 0);
  }
  ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString() << "; the shot is "
                                  << shot.toStdString();
  const ui::ScreenshotDifference d = ui::screenshot_difference(image, expected);
  EXPECT_TRUE(d.same()) << d.pixels << " pixel(s) differ from " << reference.toStdString() << " in x "
                        << d.box.left() << ".." << d.box.right() << ", y " << d.box.top() << ".." << d.box.bottom()
                        << "; the shot: " << shot.toStdString();
}

// A copy of the run-time folder's install in `dir` as "installed"; empty when there is none, with
// the reason in `why` (a full disk, say).
QString install_into(const QTemporaryDir& dir, QString& why) {
  const QString installed = dir.filePath(QStringLiteral("installed"));
  return testing::copy_install(installed, why) ? installed : QString();
}

// The run-time folder installed and moved to a folder whose path has spaces; empty when the
// install or the move failed, with the reason in `why`.
QString moved_install(const QTemporaryDir& dir, QString& why) {
  const QString installed = install_into(dir, why);
  if (installed.isEmpty()) return {};
  const QString moved = dir.filePath(QStringLiteral("Point of sale/velto terminal"));
  QDir().mkpath(dir.filePath(QStringLiteral("Point of sale")));
  if (std::rename(QFile::encodeName(installed).constData(), QFile::encodeName(moved).constData()) == 0) return moved;
  why = QStringLiteral("moving %1 to %2: %3").arg(installed, moved, QString::fromLocal8Bit(std::strerror(errno)));
  return {};
}

// A text of the core's catalog reads as words, never as its key ("setup.activate").
bool looks_like_a_key(const QString& text) {
  return QRegularExpression(QStringLiteral("^[a-z_]+(\\.[a-z_0-9]+)+$")).match(text).hasMatch();
}

// A terminal's first start, in English light (nothing chosen yet: no preference file) and in Arabic
// dark (chosen before): the set-up form as its screen test shows it, reached on the boot's first
// attempt; a code typed and sent shows the core's words in the notice.
TEST(FreshTerminalTest, BootsToTheSetUpFormInItsOwnFontsAndTextsAndAWrongCodeShowsItsWords) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString why;
  const QString installed = moved_install(dir, why);
  ASSERT_FALSE(installed.isEmpty()) << "the install could not be made and moved: " << why.toStdString();
  const struct {
    const char* name;
    QByteArray preferences;  // empty: no preference file at all
    const char* reference;
  } looks[] = {
      {"en", {}, "setup-code-tablet-light-en.png"},
      {"ar", "velto.locale=ar\nvelto.theme=dark\n", "setup-code-tablet-dark-ar.png"},
  };
  const QByteArray script =
      "size 1280 800\n"
      "wait setup-form\n"
      "print boot-view boot.retriesMade\n"
      "shot setup.png\n"
      "type 1234\n"
      "key Return\n"
      "wait setup-error\n"
      "print setup-error text\n";
  for (const QString& folder : {QStringLiteral(VELTO_RUNTIME_DIR), installed}) {
    for (const auto& look : looks) {
      SCOPED_TRACE(folder.toStdString() + " " + look.name);
      const QString run_dir = dir.filePath(QStringLiteral("run-%1-%2").arg(folder == installed ? "installed" : "built",
                                                                            QLatin1StringView(look.name)));
      const Home home{run_dir + QStringLiteral("/home")};
      home.make();
      if (!look.preferences.isEmpty()) home.prefer(look.preferences);
      const Ran r = run(QDir(folder).filePath(QStringLiteral("velto")), run_dir, script, home);
      ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
      EXPECT_EQ(r.printed(QStringLiteral("boot-view boot.retriesMade")), QStringLiteral("0"));
      expect_matches(run_dir + QStringLiteral("/setup.png"),
                     QStringLiteral(VELTO_UI_TESTDATA "/auth/") + QString::fromLatin1(look.reference));
      const QString notice = r.printed(QStringLiteral("setup-error text"));
      EXPECT_FALSE(notice.trimmed().isEmpty()) << r.out.toStdString();
      EXPECT_FALSE(looks_like_a_key(notice)) << notice.toStdString();
      // The first start made the store where the platform keeps the terminal's data.
      EXPECT_TRUE(QFileInfo::exists(home.store_file()));
    }
  }
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

// A person who closes the window as soon as it shows (the core still starting) gets a clean end:
// the program waits for its core's start, lets it go and ends with 0, its store (when the start
// got as far as making it) closed, and nothing but the usual notices reaches standard error (a
// sanitizer's report of a thread left running into the exit would). A few closes, since the start
// and the close race.
TEST(FreshTerminalTest, ClosingTheWindowWhileTheCoreStartsEndsCleanly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Home home{dir.filePath(QStringLiteral("home-%1").arg(i))};
    home.make();
    QProcess velto;
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("VELTO_FIRST_FRAME_PNG"), dir.filePath(QStringLiteral("first-%1.png").arg(i)));
    velto.setProcessEnvironment(env);
    velto.start(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), {});
    const Ran r = finish(velto);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      EXPECT_TRUE(line.contains(QStringLiteral("DNS-SD")) || line.startsWith(QStringLiteral("QStandardPaths")))
          << line.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(home.store_file() + QStringLiteral("-wal"))) << "the store was left open";
  }
}

// A preference file that is there but cannot be read, or cannot be written, keeps the terminal
// at the boot's error page with the file's path, after the boot's own ten retries (their series
// started from 10 ms through the program's setting: 1.9 s of splash, not 38.2 s); both run at once. As a user whom file rights bind: root reads and writes every file. That user
// runs an install of the run-time folder and a copy of the fonts' settings in the test's own
// temporary folder, since the build tree may lie where only its owner can enter (a clone in root's
// home folder).
TEST(PreferenceStoreTest, AFileThatCannotBeReadOrWrittenShowsTheBootErrorWithItsPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::optional<uid_t> as = geteuid() == 0 ? std::optional<uid_t>(kNobody) : std::nullopt;
  QString program = QStringLiteral(VELTO_RUNTIME_DIR "/velto");
  QString fonts_conf = QStringLiteral(VELTO_FONTS_CONF);
  if (as) {
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QString why;
    const QString installed = install_into(dir, why);
    ASSERT_FALSE(installed.isEmpty()) << "the run-time folder could not be installed for the user the test runs as: "
                                      << why.toStdString();
    program = QDir(installed).filePath(QStringLiteral("velto"));
    fonts_conf = dir.filePath(QStringLiteral("fonts.conf"));
    QFile fonts(QStringLiteral(VELTO_FONTS_CONF));
    ASSERT_TRUE(fonts.copy(fonts_conf)) << "copying " << VELTO_FONTS_CONF << ": " << fonts.errorString().toStdString();
    ASSERT_TRUE(QFile::setPermissions(fonts_conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
  }
  const struct {
    const char* name;
    QFileDevice::Permissions rights;
    const char* expected;
  } cases[] = {
      {"unreadable", {}, "cannot be read."},
      {"read-only", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, "cannot be written."},
  };
  const QByteArray script =
      "size 1280 800\n"
      "wait boot-error\n"
      "print boot-view boot.message\n"
      "print boot-view boot.retriesMade\n"
      "shot boot-error.png\n";
  std::vector<std::pair<Home, std::unique_ptr<QProcess>>> runs;
  for (const auto& c : cases) {
    const QString run_dir = dir.filePath(QString::fromLatin1(c.name));
    const Home home{run_dir + QStringLiteral("/home"), fonts_conf, QStringLiteral("10")};
    home.make();
    home.prefer("velto.theme=dark\n");
    if (as) {
      // Everything of the run is the user's, but the preference file's rights.
      QProcess chown;
      chown.start(QStringLiteral("chown"), {"-R", QStringLiteral("%1:%1").arg(*as), run_dir});
      ASSERT_TRUE(chown.waitForFinished() && chown.exitCode() == 0);
    }
    ASSERT_TRUE(QFile::setPermissions(home.config_file(), c.rights));
    auto process = start(program, run_dir, script, home, as);
    ASSERT_TRUE(process);
    runs.emplace_back(home, std::move(process));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Ran r = finish(*runs[i].second);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.printed(QStringLiteral("boot-view boot.message")),
              QStringLiteral("The preference store %1 %2").arg(runs[i].first.config_file(), QLatin1StringView(cases[i].expected)));
    EXPECT_EQ(r.printed(QStringLiteral("boot-view boot.retriesMade")), QStringLiteral("10"));
  }
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

// A terminal set up for its branch with a teller signed in, who chose reduced motion (so the
// rail's brand mark stands still for the pictures): a tap on the avatar opens the person sheet,
// Arabic turns the whole shell, and signing out (confirmed) reaches the PIN pad.
TEST(SignedInTerminalTest, OpensThePersonSheetSwitchesToArabicAndSignsOutToThePinPad) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Home home{dir.filePath(QStringLiteral("home"))};
  home.make();
  home.prefer("velto.motion=reduced\n");
  QProcess seed;
  seed.start(QStringLiteral(VELTO_TEST_WORKER), {"quick_store", home.store_file(), "--bound"});
  ASSERT_TRUE(seed.waitForFinished(60000) && seed.exitCode() == 0) << seed.readAllStandardError().toStdString();
  const QByteArray script =
      "size 1280 800\n"
      "wait role-shell\n"
      "tap rail-person\n"
      "wait person-sheet\n"
      "shot person-sheet-light-en.png\n"
      "tap language-ar\n"
      "shot person-sheet-light-ar.png\n"
      "tap person-sign-out\n"
      "wait modal-primary\n"
      "shot sign-out-confirm-light-ar.png\n"
      "tap modal-primary\n"
      "wait pin-pad\n"
      "shot pin-pad-light-ar.png\n";
  const Ran r = run(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), dir.path(), script, home);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  for (const char* shot : {"person-sheet-light-en.png", "person-sheet-light-ar.png", "sign-out-confirm-light-ar.png",
                           "pin-pad-light-ar.png"}) {
    expect_matches(dir.filePath(QString::fromLatin1(shot)),
                   QStringLiteral(VELTO_RUNNER_TESTDATA "/signed-in/") + QString::fromLatin1(shot));
  }
  // The language chosen is the terminal's from now on.
  QFile prefs(home.config_file());
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  EXPECT_TRUE(prefs.readAll().contains("velto.locale=ar"));
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

// The mirror of signing out: the window closed as soon as the signed-in shell shows, with the
// shell's first calls still in flight and the core's realtime, sync and store threads running.
// The core ends before the process does, whatever still holds it: its store is closed (the
// write-ahead log folded back and gone, which only a closed store does), the exit is 0 and nothing
// but the usual notices reaches standard error.
TEST(SignedInTerminalTest, ClosingTheWindowSignedInClosesTheStoreBeforeTheProcessEnds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Home home{dir.filePath(QStringLiteral("home"))};
  home.make();
  home.prefer("velto.motion=reduced\n");
  QProcess seed;
  seed.start(QStringLiteral(VELTO_TEST_WORKER), {"quick_store", home.store_file(), "--bound"});
  ASSERT_TRUE(seed.waitForFinished(60000) && seed.exitCode() == 0) << seed.readAllStandardError().toStdString();
  const Ran r = run(QStringLiteral(VELTO_RUNTIME_DIR "/velto"), dir.path(), "size 1280 800\nwait role-shell\nquit\n", home);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    EXPECT_TRUE(line.contains(QStringLiteral("DNS-SD")) || line.startsWith(QStringLiteral("QStandardPaths")))
        << line.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(home.store_file()));
  EXPECT_FALSE(QFileInfo::exists(home.store_file() + QStringLiteral("-wal"))) << "the store was left open";
  dir.setAutoRemove(!::testing::Test::HasFailure());
}

}  // namespace
}  // namespace velto::runner::person_run_test
