// The settings screens as staff see them, compared pixel for pixel with the committed references
// in ui/testdata/settings/: the settings page, the sync screen with stuck, held and waiting
// commands, and the printer sheet on the network and on Bluetooth; on a tablet (1280x800) and a
// phone (390x844), light and dark, English and Arabic, with the catalog's texts, on the scripted
// core. VELTO_WRITE_SETTINGS_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "screen_references.h"
#include "scripted_core.h"

namespace velto::ui::settings {
namespace settings_screens_test {

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Settings
Window {
    id: window
    property var shared: null
    property string scene
    visible: true
    SettingsNotifier { id: settingsN; shared: window.shared }
    SyncNotifier { id: syncN; shared: window.shared }
    VeltoShell {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            sourceComponent: window.scene === "settings" ? settingsC : window.scene === "sync" ? syncC : printerC
        }
    }
    Component { id: settingsC; SettingsScreen { settings: settingsN; sync: syncN; shared: window.shared; canMetrics: true } }
    Component { id: syncC; SyncScreen { sync: syncN; shared: window.shared } }
    Component {
        id: printerC
        Rectangle {
            color: Theme.surface
            PrinterSheet { anchors.fill: parent; settings: settingsN }
        }
    }
}
)";

constexpr int kDeviceConfig = 119;
constexpr int kFloorLayout = 128;
constexpr int kFormatStamp = 133;
constexpr int kListOutbox = 176;
constexpr int kSyncStatus = 290;
constexpr int kClockSkew = 83;
constexpr int kVersion = 314;
constexpr int kBaseUrl = 17;
constexpr int kDeviceCode = 118;

struct Scene {
  const char* name;
  const char* screen;
  int width, height;
  QVariantMap config;
};

TEST(SettingsScreens, TheSettingsScreensMatchTheirReferences) {
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
  ::velto::ui::testing::ScriptedCore scripted;
  ASSERT_TRUE(scripted.start());
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_SETTINGS_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/settings");

  scripted.replyTo(kFloorLayout, scripted.floor(0));
  scripted.replyTo(kFormatStamp, ::velto::ui::testing::ok(QStringLiteral("09:41")));
  scripted.replyTo(kVersion, ::velto::ui::testing::ok(QStringLiteral("0.14.0")));
  scripted.replyTo(kBaseUrl, ::velto::ui::testing::ok(QStringLiteral("https://pos.example.com/api")));
  scripted.replyTo(kDeviceCode, ::velto::ui::testing::ok(QStringLiteral("K7Q2XM")));
  scripted.replyTo(kClockSkew, scripted.okI32(-7));
  scripted.replyTo(kSyncStatus, scripted.syncStatus({{QStringLiteral("online"), true}}));
  scripted.replyTo(kListOutbox,
                   scripted.outbox({QVariantMap{{QStringLiteral("opType"), QStringLiteral("open_till")},
                                                {QStringLiteral("status"), QStringLiteral("dead")},
                                                {QStringLiteral("attempts"), 3},
                                                {QStringLiteral("lastError"), QStringLiteral("  ")}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("create_order")}, {QStringLiteral("held"), true}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("cash_movement")}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("void_order")},
                                                {QStringLiteral("status"), QStringLiteral("inflight")}}}));

  const QVariantMap lan{{QStringLiteral("branchName"), QStringLiteral("Zamalek")},
                        {QStringLiteral("printerHost"), QStringLiteral("192.168.1.50")},
                        {QStringLiteral("printerPort"), 9101},
                        {QStringLiteral("showReceiptStub"), true}};
  const QVariantMap bluetooth{{QStringLiteral("printerTransport"), QStringLiteral("bluetooth")},
                              {QStringLiteral("printerBtAddress"), QStringLiteral("66:12:0A:3F:21:B0")},
                              {QStringLiteral("printerBtName"), QStringLiteral("MTP-II")},
                              {QStringLiteral("printerBrand"), QStringLiteral("star")}};
  const Scene scenes[] = {{"settings-tablet", "settings", 1280, 800, lan},  {"settings-phone", "settings", 390, 844, lan},
                          {"sync-tablet", "sync", 1280, 800, lan},          {"sync-phone", "sync", 390, 844, lan},
                          {"printer-lan-phone", "printer", 390, 844, lan},  {"printer-bluetooth-tablet", "printer", 1280, 800, bluetooth}};
  for (const Scene& scene : scenes) {
    scripted.replyTo(kDeviceConfig, scripted.deviceConfig(scene.config));
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/settings_screens_test.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("shared"), QVariant::fromValue(scripted.newSharedState())},
             {QStringLiteral("scene"), QString::fromLatin1(scene.screen)}}));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        for (int i = 0; i < 20; ++i) {
          clock.advance(100);
          QCoreApplication::processEvents();
        }
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
}

}  // namespace settings_screens_test
}  // namespace velto::ui::settings
