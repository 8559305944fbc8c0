// What staff meet before their role's screen, compared pixel for pixel with the committed
// references in ui/testdata/auth/, on a tablet (1280x800) and a phone (390x844), light and dark,
// English and Arabic, with the catalog's texts: the boot's splash and its error page; the teller's
// PIN form waiting out a PIN throttle; device set-up by activation code, by a manager's e-mail and
// at the branch pick; the kitchen account's screen; the re-authentication sheet over the teller's
// shell; the reconfiguration panel with what blocks it. The scripted core answers every call;
// time moves only through the manual animation clock and the boot's manual timers, and the text
// cursor does not blink, so every shot comes out the same on each run.
// VELTO_WRITE_AUTH_SCREENS=<dir> writes the shots there as well (to make new references).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

#include <chrono>
#include <functional>
#include <memory>

#include "auth/auth_notifier.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "design_system/theme.h"
#include "frame/boot.h"
#include "frame/testing/frame_test_fixture.h"
#include "frame/timer_source.h"
#include "design_system/toasts.h"
#include "screen_references.h"
#include "shell/outbox_notifier.h"
#include "shell/role_shell_notifier.h"

namespace velto::ui::auth::auth_screens_test {

using core_bridge::VeltoError;
using frame::testing::failure_reply;

// Function numbers the screens call.
namespace fn = core_bridge::fn;

template <class T>
QByteArray ok(const T& value) {
  core_bridge::WireWriter w;
  w.u8(0);
  core_bridge::put(w, value);
  return w.take();
}

struct Size {
  const char* name;
  int width, height;
};
constexpr Size kSizes[] = {{"tablet", 1280, 800}, {"phone", 390, 844}};

// What the scene shows of the people and places of a branch, in the shot's language.
struct Names {
  QString person, branch;
  QStringList branches;
  QString blocker_dead, blocker_till, blocker_pending;
};
Names names_in(bool arabic) {
  if (arabic) {
    return {QStringLiteral("سارة عادل"),
            QStringLiteral("الزمالك"),
            {QStringLiteral("الزمالك"), QStringLiteral("المعادي"), QStringLiteral("مصر الجديدة")},
            QStringLiteral("تعذر إرسال عمليتي بيع"),
            QStringLiteral("درج سارة عادل مفتوح"),
            QStringLiteral("3 تغييرات بانتظار الإرسال")};
  }
  return {QStringLiteral("Sara Adel"),
          QStringLiteral("Zamalek"),
          {QStringLiteral("Zamalek"), QStringLiteral("Maadi"), QStringLiteral("Heliopolis")},
          QStringLiteral("2 sales failed to send"),
          QStringLiteral("Sara Adel's till is open"),
          QStringLiteral("3 changes wait to be sent")};
}

// Every shot of the test: its scheme and language set, the kit's texts from the catalog, the
// cursor steady; all put back at the end.
class ScreensTest : public frame::testing::FakeCoreFixture {
 protected:
  void SetUp() override {
    FakeCoreFixture::SetUp();
    ASSERT_TRUE(screen_references::use_catalog_texts());
    flash_ = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // A toast an earlier test left standing (a kitchen bump's refusal) is no part of these screens.
    while (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
  }
  void TearDown() override {
    QGuiApplication::styleHints()->setCursorFlashTime(flash_);
    Texts::instance()->set_provider({});
    Theme::instance()->setChoice(QStringLiteral("light"));
    VeltoLocale::instance()->set(QStringLiteral("en"));
    clock.advance(1000);  // the theme's blend back to light ends on this clock, not on the next test's
    FakeCoreFixture::TearDown();
  }
  // Runs `shoot(size, arabic, name stem)` in every scheme, language and size.
  void for_each_look(const std::function<void(const Size&, bool, const QString&)>& shoot) {
    for (const Size& size : kSizes) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          shoot(size, QLatin1StringView(lang) == QLatin1StringView("ar"),
                QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(size.name), QLatin1StringView(theme),
                                                   QLatin1StringView(lang)));
        }
      }
    }
  }
  void expect_matches(QQuickWindow* window, const QString& name) {
    screen_references::expect_matches(window, refs_, write_dir_, name);
  }
  static void drop(QQmlEngine& engine, std::unique_ptr<QObject>& root) { screen_references::end_shot(engine, root); }

  ManualAnimationClock clock;
  const QString refs_ = QStringLiteral(VELTO_UI_TESTDATA_DIR "/auth");
  const QString write_dir_ = screen_references::write_dir("VELTO_WRITE_AUTH_SCREENS");

 private:
  int flash_ = 0;
};

constexpr const char* kBootFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
Window {
    property alias view: bootView
    visible: true
    VeltoShell {
        anchors.fill: parent
        BootView { id: bootView; anchors.fill: parent; autoStart: false }
    }
}
)";

TEST_F(ScreensTest, TheBootsSplashAndErrorPageMatchTheirReferences) {
  // One engine for every shot (each boots anew: its own settings on the engine, its own window).
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const bool failed : {false, true}) {
    for_each_look([&](const Size& size, bool arabic, const QString& stem) {
      // Each shot is a boot of its own: a new bridge start, whose `new` keeps failing.
      core_bridge::VeltoCore::stop();
      core_bridge::CoreBridge::instance().reset_for_testing();
      fake.reply_to(fn::new_bridge, failure_reply(VeltoError::internal(QStringLiteral("the store is locked by another program"))));
      fake.reply_to(fn::restore_session_cached, frame::testing::absent_reply());
      frame::BootSettings settings;
      settings.settings_file = path(QStringLiteral("prefs.ini"));
      settings.app_support_dir = path(QStringLiteral("support"));
      settings.platform_language = arabic ? QStringLiteral("ar") : QStringLiteral("en");
      frame::set_boot_settings(engine, settings);
      QQmlComponent component(&engine);
      component.setData(kBootFrame, QUrl::fromLocalFile(QStringLiteral("/auth_screens_test.qml")));
      std::unique_ptr<QObject> root(component.create());
      ASSERT_TRUE(root) << component.errorString().toStdString();
      auto* window = qobject_cast<QQuickWindow*>(root.get());
      window->resize(size.width, size.height);
      auto* boot = root->property("view").value<QObject*>()->property("boot").value<frame::BootNotifier*>();
      ASSERT_NE(boot, nullptr);
      frame::ManualTimerSource timers;
      boot->set_timers(timers);
      boot->start();
      frame::testing::settle();
      if (failed) {
        for (int i = 0; i < 20 && boot->status() == frame::BootNotifier::Status::Loading; ++i) {
          timers.advance(std::chrono::milliseconds(timers.next_due_in_ms()));
          frame::testing::settle();
        }
        EXPECT_EQ(boot->status(), frame::BootNotifier::Status::Failed);
      } else {
        EXPECT_EQ(boot->status(), frame::BootNotifier::Status::Loading);
      }
      // The splash's bar a fixed way into its sweep; the cross-fade done.
      clock.advance(1000);
      QCoreApplication::processEvents();
      expect_matches(window, (failed ? QStringLiteral("boot-error-") : QStringLiteral("splash-")) + stem);
      drop(engine, root);
    });
  }
}

constexpr const char* kSignInFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Auth
import Velto.Shell
Window {
    id: window
    property alias auth: authNotifier
    property alias shellModel: shellModel
    property alias outbox: outboxNotifier
    property alias screenItem: loader.item
    property string screen
    property var shared: null
    visible: true
    AuthNotifier { id: authNotifier; shared: window.shared }
    RoleShellNotifier { id: shellModel }
    VeltoShell {
        id: veltoShell
        anchors.fill: parent
        OutboxNotifier { id: outboxNotifier }
        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: window.screen === "kitchen" ? kitchenC : window.screen === "shell" ? shellC : loginC
        }
        Component { id: loginC; LoginScreen { auth: authNotifier; shared: null } }
        Component { id: kitchenC; KitchenAccountScreen { auth: authNotifier } }
        Component {
            id: shellC
            RoleShell { model: shellModel; outbox: outboxNotifier }
        }
    }
    function openReauth() { AuthSheets.showReauthSheet(veltoShell, authNotifier) }
    function openReconfigure() { AuthSheets.showReconfigureSheet(veltoShell, window.shared) }
}
)";

struct SignInScene {
  const char* name;
  const char* screen;  // "login", "kitchen" or "shell"
  // Scripts the replies the scene's screen reads before it is made.
  std::function<void(::velto::ui::testing::ScriptedCore&, const Names&)> script;
  // What staff did on it (after it is made).
  std::function<void(QObject* root, AuthNotifier& auth, const Names&)> act;
};

// A terminal bound to `branch` on which someone has signed in before.
void bound_to(::velto::ui::testing::ScriptedCore& f, const QString& branch) {
  core_bridge::DeviceConfigView c;
  c.branch_id = QStringLiteral("b1");
  c.branch_name = branch;
  c.is_bound = true;
  f.reply_to(fn::device_config, ::velto::ui::testing::ok(c));
  f.reply_to(core_bridge::fn::signed_in_before, ::velto::ui::testing::ok(true));
}

core_bridge::SessionSnapshot person(const QString& name) {
  core_bridge::SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = name;
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return s;
}

TEST_F(ScreensTest, TheSignInScreensAndSheetsMatchTheirReferences) {
  start_core();
  using Fake = ::velto::ui::testing::ScriptedCore;
  const SignInScene scenes[] = {
      {"pin-wait", "login",
       [](Fake& f, const Names& n) {
         bound_to(f, n.branch);
         f.reply_to(fn::pin_wait_seconds, ok(quint32(27)));
       },
       {}},
      {"setup-code", "login", [](Fake& f, const Names&) { f.reply_to(fn::device_config, ok(core_bridge::DeviceConfigView{})); },
       {}},
      {"setup-email", "login", [](Fake& f, const Names&) { f.reply_to(fn::device_config, ok(core_bridge::DeviceConfigView{})); },
       [](QObject* root, AuthNotifier&, const Names&) {
         QObject* form = root->findChild<QObject*>(QStringLiteral("setup-form"));
         ASSERT_NE(form, nullptr);
         form->setProperty("codeMode", false);
         QObject* email = root->findChild<QObject*>(QStringLiteral("setup-email"));
         ASSERT_NE(email, nullptr);
         email->setProperty("text", QStringLiteral("manager@example.com"));
       }},
      {"setup-branches", "login",
       [](Fake& f, const Names& n) {
         f.reply_to(fn::device_config, ok(core_bridge::DeviceConfigView{}));
         f.reply_to(fn::login, ok(person(n.person)));
         QList<core_bridge::BranchView> list;
         for (qsizetype i = 0; i < n.branches.size(); ++i) {
           list.append(core_bridge::BranchView{QStringLiteral("b%1").arg(i + 1), n.branches[i], true, std::nullopt});
         }
         f.reply_to(fn::list_branches, ok(list));
       },
       [](QObject*, AuthNotifier& auth, const Names&) {
         auto done = auth.authenticate_manager(QStringLiteral("manager@example.com"), QStringLiteral("secret"));
         for (int i = 0; i < 1000 && !done.isFinished(); ++i) frame::testing::settle();
         EXPECT_EQ(auth.state().phase, SetupPhase::PickBranch);
       }},
      {"kitchen-account", "kitchen", [](Fake& f, const Names& n) { bound_to(f, n.branch); },
       {}},
      {"reauth-sheet", "shell",
       [](Fake& f, const Names& n) {
         f.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(person(n.person))));
       },
       [](QObject* root, AuthNotifier&, const Names& n) {
         auto* model = root->property("shellModel").value<shell::RoleShellNotifier*>();
         ASSERT_NE(model, nullptr);
         model->set_teller(true);
         QObject* shell = root->property("screenItem").value<QObject*>();
         ASSERT_NE(shell, nullptr);
         shell->setProperty("personName", n.person);
         QMetaObject::invokeMethod(root, "openReauth");
       }},
      {"reconfigure-panel", "login",
       [](Fake& f, const Names& n) {
         bound_to(f, n.branch);
         f.reply_to(fn::pin_wait_seconds, ok(quint32(0)));
         core_bridge::ReconfigureReadinessView r;
         r.ready = false;
         const std::pair<const char*, QString> blockers[] = {
             {"dead", n.blocker_dead}, {"till_open", n.blocker_till}, {"pending", n.blocker_pending}};
         for (const auto& [kind, text] : blockers) {
           core_bridge::ReconfigureBlockerView b;
           b.kind = QString::fromLatin1(kind);
           b.count = 1;
           b.text = text;
           if (b.kind == QLatin1StringView("till_open")) b.till_id = QStringLiteral("t1");
           r.blockers.append(b);
         }
         f.reply_to(fn::reconfigure_readiness, ok(r));
       },
       [](QObject* root, AuthNotifier&, const Names&) { QMetaObject::invokeMethod(root, "openReconfigure"); }},
  };
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const SignInScene& scene : scenes) {
    for_each_look([&](const Size& size, bool arabic, const QString& stem) {
      const Names names = names_in(arabic);
      scene.script(fake, names);
      // The ready scope's shared state, on the core the fixture started.
      frame::SharedState shared;
      shared.set_core(core_bridge::VeltoCore::current());
      QQmlComponent component(&engine);
      component.setData(kSignInFrame, QUrl::fromLocalFile(QStringLiteral("/auth_screens_test.qml")));
      std::unique_ptr<QObject> root(component.createWithInitialProperties(
          {{QStringLiteral("screen"), QString::fromLatin1(scene.screen)},
           {QStringLiteral("shared"), QVariant::fromValue<QObject*>(&shared)}}));
      ASSERT_TRUE(root) << component.errorString().toStdString();
      auto* window = qobject_cast<QQuickWindow*>(root.get());
      window->resize(size.width, size.height);
      auto* auth = root->property("auth").value<AuthNotifier*>();
      ASSERT_NE(auth, nullptr);
      frame::testing::settle();
      if (scene.act) scene.act(root.get(), *auth, names);
      frame::testing::settle();
      clock.advance(1000);
      frame::testing::settle();
      // A terminal not set up yet is welcomed, not welcomed back.
      if (QObject* brand = root->findChild<QObject*>(QStringLiteral("brand-panel"))) {
        const QString headline = brand->property("headline").toString();
        const bool setup = QByteArrayView(scene.name).startsWith("setup");
        EXPECT_FALSE(headline.isEmpty());
        EXPECT_EQ(headline.contains(arabic ? QString::fromUtf8("\u0628\u0639\u0648\u062F\u062A\u0643") : QStringLiteral("back")), !setup)
            << scene.name << " " << headline.toStdString();
      }
      expect_matches(window, QStringLiteral("%1-").arg(QLatin1StringView(scene.name)) + stem);
      drop(engine, root);
    });
  }
}

}  // namespace velto::ui::auth::auth_screens_test
