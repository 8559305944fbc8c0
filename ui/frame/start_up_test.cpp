// The program's start-up as this test binary's main ran it (ui/tests/ui_test_main.cpp calls it, as
// velto does): the names the stores are found under, the kit's own fonts, and texts that are the
// core's once one is up and never empty before.
#include "frame/start_up.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "core_bridge/ui_text.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/typography.h"

namespace velto::ui::frame::start_up_test {

using core_bridge::UiText;
using core_bridge::VeltoError;

TEST(StartUpTest, NamesTheStoresFoldersAndLoadsTheKitsFonts) {
  EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Velto"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("velto"));
  EXPECT_TRUE(start_up());  // again: nothing more, and still every font
  for (const char* family : {kSansFamily, kMonoFamily, kIconFamily}) {
    const QString real = QFontInfo(QFont(QString::fromLatin1(family))).family();
    EXPECT_TRUE(bundled_font_families().contains(real)) << family << " is drawn by " << real.toStdString();
  }
}

TEST(StartUpTest, WithoutACoreTextsShowTheirKeysAndATextValueIsNeverEmpty) {
  core_bridge::VeltoCore::stop();
  EXPECT_EQ(Texts::instance()->tr(QStringLiteral("setup.activate")), QStringLiteral("setup.activate"));
  VeltoError bad_code = VeltoError::internal(QStringLiteral("bad code"));
  bad_code.kind = VeltoError::Kind::Validation;
  VeltoError bare = VeltoError::internal(QString());
  bare.kind = VeltoError::Kind::Transient;
  const struct {
    QVariant text;
    QString resolved;    // through the start-up's resolver (no core: keys as themselves)
    QString unresolved;  // what the kit shows with no resolver at all
  } cases[] = {
      {QVariant::fromValue(UiText::of_key(QStringLiteral("setup.activate"))), QStringLiteral("setup.activate"),
       QStringLiteral("setup.activate")},
      {QVariant::fromValue(UiText::of_literal(QStringLiteral("Zamalek"))), QStringLiteral("Zamalek"),
       QStringLiteral("Zamalek")},
      {QVariant::fromValue(UiText::of_error(bad_code)), QStringLiteral("bad code"), QStringLiteral("bad code")},
      {QVariant::fromValue(UiText::of_error(bare)), QStringLiteral("err.network"), QStringLiteral("transient")},
      {QVariant(QStringLiteral("plain")), QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texts::instance()->of(c.text), c.resolved) << c.text.typeName();
    EXPECT_EQ(Texts::unresolved(c.text), c.unresolved) << c.text.typeName();
  }
}

}  // namespace velto::ui::frame::start_up_test
