// The settings screens as staff see them, compared pixel for pixel with the committed references
// in ui/testdata/settings/: the settings page, the sync screen with stuck, held and waiting
// commands, the printer sheet on the network and on Bluetooth (also after a test print that
// reached the printer and one that did not), the device sheet with the LAN up and down, the sales
// figures, a waiter's own page, the diagnostics sheet at its top and at its warnings, and the legal
// sheet; on a tablet (1280x800) and a phone (390x844), light and dark,
// English and Arabic, with the catalog's texts, on the scripted core. VELTO_WRITE_SETTINGS_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QFuture>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "screen_references.h"
#include "scripted_core.h"
#include "settings/settings_notifier.h"

namespace velto::ui::settings {
namespace settings_screens_test {

// One window serves all the scenes: the Loader looks up `scene` in a map from name to component,
// so a new screen needs an entry there as well as its Component. The three notifiers are made for
// every shot, whether or not the scene shows them. `settings` gives the test's notifier when one
// was passed in and the frame's own otherwise; the scenes must go through it and not through
// settingsN, or a test print made from C++ would not show.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Settings
Window {
    id: window
    property var shared: null
    property string scene
    // A settings notifier made by the test (a printer behind it), else the frame's own.
    property var settingsMade: null
    readonly property var settings: settingsMade ? settingsMade : settingsN
    visible: true
    SettingsNotifier { id: settingsN; shared: window.shared }
    SyncNotifier { id: syncN; shared: window.shared }
    MeBillsNotifier { id: billsN; shared: window.shared }
    VeltoShell {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            sourceComponent: ({ settings: settingsC, sync: syncC, printer: printerC, device: deviceC, metrics: metricsC,
                                me: meC, diagnostics: diagnosticsC, legal: legalC })[window.scene]
        }
    }
    Component { id: settingsC; SettingsScreen { settings: window.settings; sync: syncN; shared: window.shared; canMetrics: true } }
    Component { id: syncC; SyncScreen { sync: syncN; shared: window.shared } }
    Component { id: metricsC; MetricsScreen { shared: window.shared } }
    Component { id: meC; MeScreen { settings: window.settings; sync: syncN; bills: billsN; shared: window.shared } }
    Component {
        id: printerC
        Rectangle {
            color: Theme.surface
            PrinterSheet { anchors.fill: parent; settings: window.settings }
        }
    }
    Component {
        id: deviceC
        Rectangle {
            color: Theme.surface
            DeviceSheet { anchors.fill: parent; settings: window.settings }
        }
    }
    // The diagnostics and legal sheets over the settings the tab has loaded.
    Component {
        id: diagnosticsC
        Rectangle {
            color: Theme.surface
            Component.onCompleted: window.settings.load()
            DiagnosticsSheet { anchors.fill: parent; settings: window.settings }
        }
    }
    Component {
        id: legalC
        Rectangle {
            color: Theme.surface
            LegalSheet { anchors.fill: parent; settings: window.settings }
        }
    }
}
)";


// What a scene's test print ends in: none (no print), or the printer's answer.
enum class Print { none, reached, refused };

// A row of the shot table. The last three fields have defaults, so a row may stop after its
// configuration; one that needs a later field has to spell out those before it.
struct Scene {
  const char* name;
  const char* screen;
  // The window size for the shot. The screens lay themselves out for it, which is what makes a
  // scene a tablet or a phone.
  int width, height;
  QVariantMap config;
  Print print = Print::none;
  bool lan_up = false;
  bool scrolled = false;  // the page scrolled to its end
};

// A day's figures with three tenders, three best sellers and eight hours, named in English or
// Arabic as the core and the menu would give them.
core_bridge::PosMetricsView day_figures(bool arabic) {
  // Picks the text for one language. Just the names and labels change; the numbers are the same in
  // both, so the English and Arabic shots show one and the same day.
  const auto name = [arabic](const char* en, const char* ar) { return QString::fromUtf8(arabic ? ar : en); };
  core_bridge::PosMetricsView v;
  v.preset = QStringLiteral("today");
  v.window_label = name("Mar 1", "مارس 1");
  v.currency_code = QStringLiteral("EGP");
  // The amounts are in minor units and agree with each other: 1310000 gross less 25500 refunded is
  // 1284500 net, and 1284500 over 86 orders is 14936 on average. The tenders below add up to the
  // same net amount and the same 86 orders, so a change to one figure calls for the others.
  v.net_sales_minor = 1284500;
  v.gross_sales_minor = 1310000;
  v.refunded_minor = 25500;
  v.order_count = 86;
  v.average_ticket_minor = 14936;
  v.voided_count = 2;
  v.voided_minor = 9000;
  v.refunds_issued_count = 1;
  v.refunds_issued_minor = 25500;
  v.refunded_orders_count = 1;
  // A tender's share is its part of the net sales: 770700 of 1284500 is 0.6. The three shares add
  // up to 1.
  const struct { const char* label; const char* ar; qint64 amount, count; double share; } tenders[] = {
      {"Cash", "نقدًا", 770700, 52, 0.6}, {"Card", "بطاقة", 449575, 30, 0.35}, {"Wallet", "محفظة", 64225, 4, 0.05}};
  for (const auto& t : tenders) {
    core_bridge::MetricsTenderView tender;
    // The method is made from the English label in both languages ("cash", "card", "wallet"), so
    // it stays a fixed key while the label is translated.
    tender.method = QString::fromLatin1(t.label).toLower();
    tender.label = name(t.label, t.ar);
    tender.amount_minor = t.amount;
    tender.order_count = t.count;
    tender.share = t.share;
    v.tenders.append(tender);
  }
  // Here the share is measured against the best seller and not the total: 184500 of 384000 is
  // 0.48, and the first item has 1.0.
  const struct { const char* name; const char* ar; qint64 qty, revenue; double share; } items[] = {
      {"Flat white", "فلات وايت", 64, 384000, 1.0}, {"Croissant", "كرواسون", 41, 184500, 0.48},
      {"Lemon mint", "ليمون بالنعناع", 22, 99000, 0.26}};
  for (const auto& i : items) {
    core_bridge::MetricsItemView item;
    item.name = name(i.name, i.ar);
    item.quantity = i.qty;
    item.revenue_minor = i.revenue;
    item.share = i.share;
    v.top_items.append(item);
  }
  // Each hour's share is set against the busiest, which has 1.0. The counts and amounts are worked
  // out from it: 0.55 gives 11 orders and 165000. The 0.0 is there to draw an hour without sales,
  // 13:00, in the middle of the day.
  const double shares[] = {0.2, 0.55, 0.8, 1.0, 0.7, 0.0, 0.35, 0.6};
  for (int h = 0; h < 8; ++h) {
    core_bridge::MetricsHourView hour;
    hour.hour = 8 + h;
    hour.label = QStringLiteral("%1:00").arg(8 + h);
    hour.order_count = static_cast<qint64>(shares[h] * 20);
    hour.net_sales_minor = static_cast<qint64>(shares[h] * 300000);
    hour.share = shares[h];
    v.hours.append(hour);
  }
  return v;
}

// Each of the 17 scenes is shot in two themes and two languages, 68 pictures in all. The answers
// that stay the same are scripted once at the top, those of a scene at the start of its round, and
// those that depend on the language inside the inner loop. All must be in place before the window
// is made, because its notifiers begin to ask the core from then on.
TEST(SettingsScreens, TheSettingsScreensMatchTheirReferences) {
  // The core and the bridge are shared by the process, so anything an earlier test left behind is
  // cleared first.
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
  ::velto::ui::testing::ScriptedCore scripted;
  ASSERT_TRUE(scripted.start());
  // Animations move when the test advances this clock, not with real time, so a shot catches them
  // at the same point on a slow machine as on a fast one.
  ManualAnimationClock clock;
  // The references show the catalog's words, so without them each comparison would fail; the test
  // stops here instead.
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_SETTINGS_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/settings");

  scripted.replyTo(core_bridge::fn::floor_layout, scripted.floor(0));
  scripted.replyTo(core_bridge::fn::format_stamp, ::velto::ui::testing::ok(QStringLiteral("09:41")));
  scripted.replyTo(core_bridge::fn::version, ::velto::ui::testing::ok(QStringLiteral("0.14.0")));
  scripted.replyTo(core_bridge::fn::base_url, ::velto::ui::testing::ok(QStringLiteral("https://pos.example.com/api")));
  scripted.replyTo(core_bridge::fn::device_code, ::velto::ui::testing::ok(QStringLiteral("K7Q2XM")));
  scripted.replyTo(core_bridge::fn::clock_skew_minutes, scripted.okI32(-7));
  scripted.replyTo(core_bridge::fn::sync_status, scripted.syncStatus({{QStringLiteral("online"), true}}));
  // One command for each way a row can look: given up after three attempts, held, waiting with no
  // status set, and on its way. The first has an error text of nothing but spaces, which puts the
  // blank case on the screen.
  scripted.replyTo(core_bridge::fn::list_outbox,
                   scripted.outbox({QVariantMap{{QStringLiteral("opType"), QStringLiteral("open_till")},
                                                {QStringLiteral("status"), QStringLiteral("dead")},
                                                {QStringLiteral("attempts"), 3},
                                                {QStringLiteral("lastError"), QStringLiteral("  ")}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("create_order")}, {QStringLiteral("held"), true}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("cash_movement")}},
                                    QVariantMap{{QStringLiteral("opType"), QStringLiteral("void_order")},
                                                {QStringLiteral("status"), QStringLiteral("inflight")}}}));

  // No transport is set, which counts as the LAN. Port 9101 is not the default, so the address is
  // shown with its port.
  const QVariantMap lan{{QStringLiteral("branchName"), QStringLiteral("Zamalek")},
                        {QStringLiteral("printerHost"), QStringLiteral("192.168.1.50")},
                        {QStringLiteral("printerPort"), 9101},
                        {QStringLiteral("showReceiptStub"), true}};
  const QVariantMap bluetooth{{QStringLiteral("printerTransport"), QStringLiteral("bluetooth")},
                              {QStringLiteral("printerBtAddress"), QStringLiteral("66:12:0A:3F:21:B0")},
                              {QStringLiteral("printerBtName"), QStringLiteral("MTP-II")},
                              {QStringLiteral("printerBrand"), QStringLiteral("star")}};
  core_bridge::DatePickerChromeView chrome;
  chrome.today = QStringLiteral("2026-03-01");
  chrome.first_weekday = 6;
  scripted.answer(core_bridge::fn::date_picker_chrome, chrome);
  const auto texts = screen_references::catalog();
  const auto presets_in = [&texts](bool arabic) {
    QList<core_bridge::MetricsPresetView> presets;
    // The labels are looked up in the catalog as "metrics.preset." plus the key; each entry is a
    // pair with English first and Arabic second. A key added here needs its text in the catalog,
    // or its label comes out empty.
    for (const char* key : {"today", "yesterday", "this_week", "this_month", "last_7_days", "custom"}) {
      core_bridge::MetricsPresetView p;
      p.key = QString::fromLatin1(key);
      const auto text = texts.value(QStringLiteral("metrics.preset.") + p.key);
      p.label = arabic ? text.second : text.first;
      presets.append(p);
    }
    return presets;
  };
  // Mona takes money on the settings page and waits tables on her own page.
  core_bridge::SessionSnapshot mona;
  mona.user_id = QStringLiteral("u1");
  mona.display_name = QStringLiteral("Mona");
  mona.role = QStringLiteral("teller");
  mona.currency_code = QStringLiteral("EGP");
  // A copy, so that the two sessions differ in nothing but the role.
  core_bridge::SessionSnapshot waiter = mona;
  waiter.role = QStringLiteral("waiter");
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("b1");
  bill.ticket_ref = QStringLiteral("T-12");
  bill.opened_by_name = QStringLiteral("Mona");
  bill.subtotal = 18500;
  bill.opened_at = QStringLiteral("2026-03-01T09:00:00Z");
  // Copied before the lines are added to `bill` further down, so this second ticket stays without
  // rounds and is marked ready instead.
  core_bridge::TicketView ready = bill;
  ready.id = QStringLiteral("b2");
  ready.ticket_ref = QStringLiteral("T-14");
  ready.ready = true;
  // The first bill's second round went to the kitchen.
  core_bridge::TicketLineView first_round, second_round;
  first_round.round_number = 1;
  second_round.round_number = 2;
  bill.items = {first_round, second_round};
  scripted.answer(core_bridge::fn::list_open_tickets, QList<core_bridge::TicketView>{bill, ready});
  scripted.replyTo(core_bridge::fn::render_receipt, ::velto::ui::testing::ok(QByteArray("receipt")));
  scripted.answer(core_bridge::fn::environment, QStringLiteral("production"));

  // A row's name becomes part of the reference's file name, so renaming a row means renaming its
  // four pictures. The rows with "end" in their name set the last field and show the foot of a
  // page too long for the phone.
  const Scene scenes[] = {{"settings-tablet", "settings", 1280, 800, lan},
                          {"settings-phone", "settings", 390, 844, lan},
                          {"sync-tablet", "sync", 1280, 800, lan},
                          {"sync-phone", "sync", 390, 844, lan},
                          {"printer-lan-phone", "printer", 390, 844, lan},
                          {"printer-bluetooth-tablet", "printer", 1280, 800, bluetooth},
                          {"printer-printed-phone", "printer", 390, 844, lan, Print::reached},
                          {"printer-failed-tablet", "printer", 1280, 800, bluetooth, Print::refused},
                          {"device-lan-up-phone", "device", 390, 844, lan, Print::none, true},
                          {"device-lan-down-tablet", "device", 1280, 800, lan},
                          {"metrics-tablet", "metrics", 1280, 800, lan},
                          {"metrics-end-phone", "metrics", 390, 844, lan, Print::none, false, true},
                          {"me-phone", "me", 390, 844, lan},
                          {"me-tablet", "me", 1280, 800, lan},
                          {"diagnostics-tablet", "diagnostics", 1280, 800, lan, Print::none, true},
                          {"diagnostics-end-phone", "diagnostics", 390, 844, lan, Print::none, false, true},
                          {"legal-phone", "legal", 390, 844, lan}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    const bool me = QLatin1String(scene.screen) == QLatin1String("me");
    // The waiter is signed in for the staff member's own page, the teller for all the other
    // screens.
    scripted.answer(core_bridge::fn::current_session, std::optional<core_bridge::SessionSnapshot>(me ? waiter : mona));
    scripted.replyTo(core_bridge::fn::device_config, scripted.deviceConfig(scene.config));
    scripted.replyTo(core_bridge::fn::lan_active, scripted.okBool(scene.lan_up));
    scripted.replyTo(core_bridge::fn::lan_peer_count, scripted.okU32(scene.lan_up ? 2 : 0));
    // The status has to agree with the two answers above: up means running with 2 peers, down
    // means stopped with none. The port and the two announcement flags are added just for a LAN
    // that is up.
    QVariantMap lan_status{{QStringLiteral("running"), scene.lan_up}, {QStringLiteral("peerCount"), scene.lan_up ? 2 : 0}};
    if (scene.lan_up) {
      lan_status.insert(QStringLiteral("tcpPort"), 47600);
      lan_status.insert(QStringLiteral("mdnsOk"), true);
      lan_status.insert(QStringLiteral("beaconOk"), true);
    }
    scripted.replyTo(core_bridge::fn::lan_status, scripted.lanStatus(lan_status));
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        const bool arabic = QLatin1String(lang) == QLatin1String("ar");
        // The core words these answers itself, so they are scripted again for each language;
        // changing the locale alone would leave them in the old one.
        scripted.answer(core_bridge::fn::pos_metrics_presets, presets_in(arabic));
        scripted.answer(core_bridge::fn::pos_metrics, day_figures(arabic));
        // The diagnostics sheet's own figures: three commands unsent, the live stream subscribed,
        // both kitchen routes, and the log's newest entries as the core words them in the screen's
        // language (the other scenes keep the defaults).
        const bool diagnostics = QLatin1String(scene.screen) == QLatin1String("diagnostics");
        // The answers are cleared in each round because the scripted core keeps them: the legal
        // scene comes after the diagnostics ones and would otherwise be drawn with their figures.
        for (const int f : {core_bridge::fn::pending_outbox_count, core_bridge::fn::kitchen_routing_mode, core_bridge::fn::is_realtime_subscribed, core_bridge::fn::recent_logs}) scripted.forget(f);
        const auto entry = [arabic](const char* at, const char* level, const char* en, const char* ar) {
          return core_bridge::DiagLogView{QString::fromLatin1(at), QString::fromLatin1(level), QString::fromUtf8(arabic ? ar : en)};
        };
        if (diagnostics) {
          scripted.replyTo(core_bridge::fn::pending_outbox_count, scripted.okU32(3));
          scripted.replyTo(core_bridge::fn::kitchen_routing_mode, scripted.okOptText(QStringLiteral("both")));
          scripted.replyTo(core_bridge::fn::is_realtime_subscribed, scripted.okBool(true));
          scripted.answer(core_bridge::fn::recent_logs, QList<core_bridge::DiagLogView>{
                                         entry("2026-03-01T09:38:12Z", "error", "The printer at 192.168.1.50 did not answer",
                                               "الطابعة على 192.168.1.50 لم تستجب"),
                                         entry("2026-03-01T09:12:40Z", "warn", "The server answered slowly; the pull was tried again",
                                               "تأخر رد الخادم؛ أُعيدت محاولة السحب")});
        }
        // Theme and language are set before the window is built, so its first layout is already in
        // the right colours and reading direction.
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/settings_screens_test.qml")));
        auto* shared = qobject_cast<frame::SharedState*>(scripted.newSharedState());
        // Declared before `root` on purpose. Locals are destroyed in reverse order, so the window,
        // which holds a bare pointer to this notifier, goes first even when an assertion leaves
        // the test early.
        std::unique_ptr<SettingsNotifier> made;
        if (scene.print != Print::none) {
          // The clock stands at 09:41, the same time as the stamp scripted above, so the picture
          // does not change with the hour of the run.
          made = std::make_unique<SettingsNotifier>(shared->core(), shared, nullptr,
                                                    [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 41), Qt::UTC); });
          PrinterAccess printer;
          const bool reached = scene.print == Print::reached;
          // The future is finished when it is returned, so the print goes straight to its result
          // and the shot shows the outcome, not the wait.
          printer.send = [reached](const QByteArray&) { return QtFuture::makeReadyFuture(reached); };
          made->set_printer(printer);
        }
        // Initial properties are set before the bindings are first evaluated, so the notifiers
        // have the shared state and the Loader its scene from the start. Without a notifier of the
        // test's own, settingsMade is a null object and the frame uses its own.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("shared"), QVariant::fromValue(shared)},
             {QStringLiteral("scene"), QString::fromLatin1(scene.screen)},
             {QStringLiteral("settingsMade"), QVariant::fromValue(static_cast<QObject*>(made.get()))}}));
        // A mistake in the QML text leaves no object at all; the component's error string then
        // says where it is.
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        // Each round moves the animations on and then handles what the core's answers have queued.
        // Twenty rounds of 100 carry the clock 2000 forward, so opening animations are over and
        // the loaded data is drawn.
        for (int i = 0; i < 20; ++i) {
          clock.advance(100);
          QCoreApplication::processEvents();
        }
        // Laid out first (a grab polishes the scene as a frame would), so the end is the content's.
        const auto scroll_to_end = [&root, window] {
          (void)window->grabWindow();
          // The search covers everything under the window, so the screens need not name their
          // scrolling part. The class is asked for by name, which also matches types derived from
          // it, such as a list view.
          for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
            if (!item->inherits("QQuickFlickable")) continue;
            // The furthest position is the content's height less the visible height: 1200 of
            // content in a view of 844 scrolls to 356. A page that fits gives zero or less and is
            // left alone, as is one already at its end.
            const qreal end = item->property("contentHeight").toReal() - item->height();
            if (end > 0 && !qFuzzyCompare(item->property("contentY").toReal(), end)) item->setProperty("contentY", end);
          }
        };
        if (scene.scrolled) scroll_to_end();
        if (made || scene.scrolled) {
          // Printed after the first rounds, when the notifier has had time to read the
          // configuration; without a printer in it there would be nothing to print to.
          if (made) made->testPrint();
          // The rounds let the print's answer, and whatever the scrolling set in motion, reach the
          // screen before the picture is taken.
          for (int i = 0; i < 10; ++i) {
            clock.advance(100);
            QCoreApplication::processEvents();
          }
        }
        // A page whose content grew after the first scroll (wrapped lines, answers that came in)
        // is scrolled to its new end.
        if (scene.scrolled) {
          scroll_to_end();
          for (int i = 0; i < 5; ++i) {
            clock.advance(100);
            QCoreApplication::processEvents();
          }
        }
        // Gives, for example, "settings-tablet-light-en.png". References are found by this name,
        // so its order of scene, theme and language is fixed by the committed files.
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        // The engine lives on for the next shot, so this window is ended here, while the notifier
        // it may point to still exists.
        screen_references::end_shot(engine, root);
      }
    }
  }
  // The texts, theme and locale are single objects for the whole process; they are put back so
  // that a test run later in the same program does not start in dark Arabic, where the last shot
  // ended.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  // The same clearing as at the start, for the tests that follow.
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
}

}  // namespace settings_screens_test
}  // namespace velto::ui::settings
