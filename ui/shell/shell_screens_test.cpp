// The role shells as staff see them, compared pixel for pixel with the committed references in
// ui/testdata/shell/: both roles on a tablet (1280x800) and a phone (390x844), the teller's on
// both and the waiter's tablet with the three banners and an alert toast, and the teller's person
// sheet with sign-out refused on both; each light and dark, English and Arabic, with the catalog's texts.
// VELTO_WRITE_SHELL_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "core_bridge/gen/records.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "shell/role_shell_notifier.h"
#include "screen_references.h"

namespace velto::ui::shell {
namespace shell_screens_test {

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Shell
Window {
    id: window
    property alias model: shellModel
    property alias outbox: outboxNotifier
    property alias shell: roleShell
    visible: true
    VeltoShell {
        anchors.fill: parent
        OutboxNotifier { id: outboxNotifier }
        RoleShell {
            id: roleShell
            anchors.fill: parent
            model: RoleShellNotifier { id: shellModel }
            outbox: outboxNotifier
        }
    }
}
)";

struct Scene {
  const char* name;
  int width, height;
  bool teller;
  bool person_sheet;
  bool banners;  // the three banners and an alert toast
};

TEST(ShellScreens, TheRoleShellsMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_SHELL_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/shell");

  const Scene scenes[] = {{"teller-tablet", 1280, 800, true, false, true},
                          {"waiter-phone", 390, 844, false, false, false},
                          {"person-sheet-tablet", 1280, 800, true, true, false},
                          {"teller-phone", 390, 844, true, false, true},
                          {"waiter-tablet", 1280, 800, false, false, true},
                          {"person-sheet-phone", 390, 844, true, true, false}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/shell_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        auto* model = root->property("model").value<RoleShellNotifier*>();
        auto* outbox = root->property("outbox").value<OutboxNotifier*>();
        QObject* shell = root->property("shell").value<QObject*>();
        model->set_teller(scene.teller);
        model->set_has_floor(!scene.teller);
        outbox->set_state(scene.teller ? QStringLiteral("queued") : QStringLiteral("stuck"));
        outbox->set_count(scene.teller ? 3 : 1);
        if (scene.person_sheet) {
          // The terminal holds the teller's own open till: sign-out is off, with its hint.
          model->set_has_own_open_till(true);
          QMetaObject::invokeMethod(shell, "openPerson");
        } else if (scene.banners) {
          outbox->set_auth_paused(true);
          outbox->set_clock_skew_minutes(7);
          outbox->set_freshness_key(QStringLiteral("sync.freshness_stale"));
          core_bridge::AlertNotify alert;
          alert.title = QStringLiteral("Online order #4821");
          alert.body = QStringLiteral("2 items");
          model->handle_alert(alert);
        }
        // Last: a change of the model's inputs would bring the name back to the session's.
        shell->setProperty("personName", scene.teller ? QStringLiteral("Sara Adel") : QStringLiteral("Omar Nabil"));
        clock.advance(1000);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()
                                                  ? AppToastNotifier::instance()->current()->id
                                                  : 0);
        screen_references::end_shot(engine, root);
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace shell_screens_test
}  // namespace velto::ui::shell
