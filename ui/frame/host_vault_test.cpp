#include "frame/host_vault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "design_system/motion.h"
#include "design_system/theme.h"
#include "frame/display_choices.h"

namespace velto::ui::frame::host_vault_test {

class HostVaultTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString file() const { return dir.filePath(QStringLiteral("prefs.ini")); }
  void store(const QString& key, const QVariant& value) {
    QSettings settings(file(), QSettings::IniFormat);
    settings.setValue(key, value);
  }
  std::shared_ptr<HostVault> open() {
    auto opened = HostVault::open(file());
    EXPECT_TRUE(opened.vault) << opened.error.toStdString();
    return opened.vault;
  }
  QTemporaryDir dir;
};

TEST_F(HostVaultTest, AbsentKeysReadAsTheirDefaults) {
  const auto vault = open();
  EXPECT_EQ(vault->theme_mode(), ThemeChoice::light);
  EXPECT_EQ(vault->locale(), QString());
  EXPECT_EQ(vault->sell_layout(), SellLayout::standard);
  EXPECT_EQ(vault->motion(), MotionChoice::full);
  EXPECT_EQ(vault->orientation_mode(), OrientationMode::device);
  EXPECT_EQ(vault->tablet_threshold_inches(), 7.0);
  EXPECT_TRUE(vault->landscape_right());
}

// Each choice by its stored text, through the real store; an unknown name is the default.
TEST_F(HostVaultTest, StoredNamesReadBackAndUnknownOnesReadAsTheDefault) {
  struct Case {
    const char* key;
    const char* stored;
    const char* reads;
  } cases[] = {
      {"velto.theme", "dark", "dark"},          {"velto.theme", "system", "system"},
      {"velto.theme", "Dark", "light"},         {"velto.theme", "", "light"},
      {"velto.motion", "reduced", "reduced"},   {"velto.motion", "system", "system"},
      {"velto.motion", "none", "full"},         {"velto.sell_layout", "fast", "fast"},
      {"velto.sell_layout", "legacy", "fast"},  {"velto.sell_layout", "grid", "standard"},
      {"velto.orientation_mode", "portrait", "portrait"},
      {"velto.orientation_mode", "landscape", "landscape"},
      {"velto.orientation_mode", "sideways", "device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    store(QLatin1String(c.key), QLatin1String(c.stored));
    const auto vault = open();
    const QString key = QLatin1String(c.key);
    QString read;
    if (key == QStringLiteral("velto.theme")) read = ui::theme_choice_name(vault->theme_mode());
    if (key == QStringLiteral("velto.motion")) read = ui::motion_choice_name(vault->motion());
    if (key == QStringLiteral("velto.sell_layout")) read = sell_layout_name(vault->sell_layout());
    if (key == QStringLiteral("velto.orientation_mode")) read = orientation_mode_name(vault->orientation_mode());
    EXPECT_EQ(read, QLatin1String(c.reads));
  }
}

TEST_F(HostVaultTest, NumbersAndFlagsRoundTripAndNonsenseReadsAsTheDefault) {
  {
    const auto vault = open();
    vault->set_tablet_threshold_inches(8.5);
    vault->set_landscape_right(false);
    vault->set_locale(QStringLiteral("ar-EG"));
  }
  auto vault = open();
  EXPECT_EQ(vault->tablet_threshold_inches(), 8.5);
  EXPECT_FALSE(vault->landscape_right());
  EXPECT_EQ(vault->locale(), QStringLiteral("ar-EG"));
  store(QStringLiteral("velto.tablet_threshold_inches"), QStringLiteral("big"));
  store(QStringLiteral("velto.landscape_right"), QStringLiteral("maybe"));
  vault = open();
  EXPECT_EQ(vault->tablet_threshold_inches(), 7.0);
  EXPECT_TRUE(vault->landscape_right());
}

// A terminal's first start has neither the file nor its folder: that is a new store, whose first
// write makes the file. Only a store that is there and cannot be used fails, naming its path. (A
// file without read or write rights is tried by the program's own process test, as a user whom
// the rights bind: root reads every file.)
TEST_F(HostVaultTest, AMissingStoreIsNewAndOnlyAnUnusableOneFailsWithItsPath) {
  const QString fresh = dir.filePath(QStringLiteral("config/Velto/velto/velto.conf"));
  auto opened = HostVault::open(fresh);
  ASSERT_TRUE(opened.vault) << opened.error.toStdString();
  EXPECT_EQ(opened.vault->theme_mode(), ThemeChoice::light);
  opened.vault->set_theme_mode(ThemeChoice::dark);
  opened.vault.reset();  // QSettings writes the file when it goes
  EXPECT_TRUE(QFileInfo::exists(fresh));
  EXPECT_EQ(HostVault::open(fresh).vault->theme_mode(), ThemeChoice::dark);

  // A folder where the file should be: no user can read it as a file.
  const QString folder = dir.filePath(QStringLiteral("prefs-folder.ini"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // A file where a folder above the store should be.
  const QString blocked = dir.filePath(QStringLiteral("plain-file"));
  ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly));
  const struct {
    QString file;
    QString expected;
  } cases[] = {
      {folder, QStringLiteral("The preference store %1 cannot be read.").arg(folder)},
      {blocked + QStringLiteral("/velto.conf"), QStringLiteral("The folder %1 cannot be created.").arg(blocked)},
      {QString(), QStringLiteral("No preference store is known for this terminal.")},
  };
  for (const auto& c : cases) {
    const auto failed = HostVault::open(c.file);
    EXPECT_FALSE(failed.vault) << c.file.toStdString();
    EXPECT_EQ(failed.error, c.expected);
  }
}

// The ready scope's choices start from the vault and store every set by name.
TEST_F(HostVaultTest, ChoicesStartFromTheVaultAndStoreEachSetByName) {
  store(QStringLiteral("velto.theme"), QStringLiteral("dark"));
  store(QStringLiteral("velto.sell_layout"), QStringLiteral("legacy"));
  const auto vault = open();
  DisplayChoices choices(core_bridge::CoreHandle(), vault);
  EXPECT_EQ(choices.theme()->choice(), ThemeChoice::dark);
  EXPECT_EQ(choices.motion()->choice(), MotionChoice::full);
  EXPECT_EQ(choices.sell_layout()->layout(), SellLayout::fast);
  int changes = 0;
  QObject::connect(choices.theme(), &ThemeChoiceNotifier::changed, [&] { ++changes; });
  choices.theme()->set(QStringLiteral("system"));
  choices.motion()->set(MotionChoice::reduced);
  choices.sell_layout()->set(SellLayout::standard);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(vault->read(QStringLiteral("velto.theme")), QStringLiteral("system"));
  EXPECT_EQ(vault->read(QStringLiteral("velto.motion")), QStringLiteral("reduced"));
  EXPECT_EQ(vault->read(QStringLiteral("velto.sell_layout")), QStringLiteral("standard"));

  // Before the boot (no vault): light, full, standard, and nothing is stored anywhere.
  DisplayChoices bare(core_bridge::CoreHandle(), nullptr);
  EXPECT_EQ(bare.theme()->choice(), ThemeChoice::light);
  EXPECT_EQ(bare.motion()->choice(), MotionChoice::full);
  EXPECT_EQ(bare.sell_layout()->layout(), SellLayout::standard);
  bare.theme()->set(ThemeChoice::dark);
  EXPECT_EQ(bare.theme()->choice(), ThemeChoice::dark);
  Theme::instance()->setChoice(ThemeChoice::light);  // the kit follows the scope: the process's other tests start light
}

// The kit's look follows the scope's choices: the stored ones when the scope is made (also the
// scope a device reset makes), every set after; a scope's later choices move it, not an older one.
TEST_F(HostVaultTest, TheKitsThemeAndMotionFollowTheScopesChoices) {
  store(QStringLiteral("velto.theme"), QStringLiteral("dark"));
  store(QStringLiteral("velto.motion"), QStringLiteral("reduced"));
  const auto vault = open();
  auto* theme = Theme::instance();
  auto* motion = Motion::instance();
  {
    DisplayChoices choices(core_bridge::CoreHandle(), vault);
    EXPECT_EQ(theme->choice(), ThemeChoice::dark);
    // A scope starts in its colours at once: no blend from the light boot before it, whose frames
    // would depend on when they were drawn.
    EXPECT_EQ(theme->colors(), VeltoColors::dark());
    EXPECT_EQ(motion->choice(), MotionChoice::reduced);
    EXPECT_TRUE(motion->reduced());
    choices.theme()->set(ThemeChoice::system);
    choices.motion()->set(QStringLiteral("full"));
    EXPECT_EQ(theme->choice(), ThemeChoice::system);
    EXPECT_EQ(motion->choice(), MotionChoice::full);
    choices.theme()->set(QStringLiteral("light"));
    EXPECT_EQ(theme->choice(), ThemeChoice::light);
    EXPECT_NE(theme->colors(), VeltoColors::light());  // a person's change blends over 200 ms
  }
  // After a device reset the new scope starts from what the old one stored.
  store(QStringLiteral("velto.theme"), QStringLiteral("dark"));
  DisplayChoices after_reset(core_bridge::CoreHandle(), open());
  EXPECT_EQ(theme->choice(), ThemeChoice::dark);
  EXPECT_EQ(motion->choice(), MotionChoice::full);
  theme->setChoice(ThemeChoice::light);  // the process's other tests start light
}

}  // namespace velto::ui::frame::host_vault_test
