// The system on one machine, as a person meets it: the stand-in of the cloud service in this
// process on an ephemeral port, the real UI program (Velto.App from the build's run-time folder,
// started through its own library as velto starts it) over the real libvelto_core.so on a store in
// a temporary folder, offscreen. Driven by object names with QTest's mouse and key events, every
// step waiting on a condition of the screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/standin_requests.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_driver.h"
#include "ui_test_support.h"

namespace velto::devcloud {
namespace {

// A QML object in the terminal's engine that asks the core through the bridge, as screens do.
std::unique_ptr<QObject> bridge_probe(QQmlEngine& engine) {
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQml
import Velto.CoreBridge
QtObject {
    property var pending: null
    function refreshCatalog() { pending = Core.refreshCatalog() }
    function listCategories() { pending = Core.listCategories() }
    function addCustomer() { return Core.createCustomer("Nour", "+201001234567").ok }
    function done() { return pending !== null && pending.done }
    function ok() { return pending !== null && pending.ok }
    function names() { return pending.value.map(c => c.name) }
}
)",
                    QUrl());
  std::unique_ptr<QObject> probe(component.create());
  EXPECT_NE(probe, nullptr) << component.errorString().toStdString();
  return probe;
}

bool call_and_wait(QObject* probe, const char* method) {
  QMetaObject::invokeMethod(probe, method);
  return QTest::qWaitFor(
      [&] {
        QVariant done;
        QMetaObject::invokeMethod(probe, "done", Q_RETURN_ARG(QVariant, done));
        return done.toBool();
      },
      kWaitMs);
}

bool probe_ok(QObject* probe) {
  QVariant ok;
  QMetaObject::invokeMethod(probe, "ok", Q_RETURN_ARG(QVariant, ok));
  return ok.toBool();
}

// A new terminal enrols with the code 12345678 on its set-up form and is welcomed (not welcomed
// back); the teller signs in with PIN 1234 after a wrong PIN stayed on the pad with its error,
// which moved no key; the shell shows the teller's tabs, the outbox pill nothing waiting and the
// menu's categories read through the bridge are the seed's. With the stand-in stopped, the teller signs
// out and in again offline with the stored bundle, and what is queued then stays in the outbox.
// The stand-in on the seed without its open till (a teller's own open till would keep the
// sign-out shut), its state in `dir`; none, the failure added, when it does not start.
std::unique_ptr<DevCloud> stand_in_without_till(const testing::TempDir& dir) {
  auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                  .state_file = dir.file("devcloud.db"),
                                  .open_till = false,
                                  .log = [](const std::string&) {}});
  if (!started.has_value()) {
    ADD_FAILURE() << started.error().display();
    return nullptr;
  }
  return std::move(*started);
}

// A new terminal's set-up form: the seed's activation code typed and sent.
bool enrol_by_code(Terminal& terminal) {
  if (!terminal.wait(QStringLiteral("setup-form")) || !terminal.tap(QStringLiteral("setup-code"))) return false;
  terminal.type(QStringLiteral("12345678"));
  return terminal.tap(QStringLiteral("setup-activate"));
}

TEST(TerminalRun, EnrolSignInShellMenuThenOfflineSignInKeepsTheOutbox) {
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  std::unique_ptr<DevCloud> cloud = stand_in_without_till(dir);
  ASSERT_TRUE(cloud);
  const std::string base_url = cloud->base_url();

  Terminal terminal(home, base_url);
  ASSERT_TRUE(enrol_by_code(terminal)) << "a new terminal shows its set-up form and takes the code";
  ASSERT_TRUE(terminal.wait(QStringLiteral("pin-pad"))) << "enrolled: the PIN pad of the branch";
  // Nobody has signed in here yet: a welcome, not a welcome back.
  EXPECT_EQ(terminal.property_of(QStringLiteral("teller-greeting"), "text").toString().toStdString(), "Welcome");
  EXPECT_EQ(terminal.property_of(QStringLiteral("brand-panel"), "headline").toString().toStdString(), "Welcome.");

  // Where the keys and "Sign in" stand: a wrong PIN's error, and the key that clears it, move none.
  const QStringList keys{QStringLiteral("pin-key-1"), QStringLiteral("pin-key-5"), QStringLiteral("pin-key-0"),
                         QStringLiteral("teller-sign-in")};
  const auto places = [&] {
    std::vector<std::pair<double, double>> out;
    for (const QString& key : keys) {
      QQuickItem* item = terminal.find(key);
      const QPointF at = item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF(-1, -1);
      out.emplace_back(at.x(), at.y());
    }
    return out;
  };
  const auto at_rest = places();
  ASSERT_TRUE(terminal.enter_pin(QStringLiteral("9999")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("teller-error"))) << "a wrong PIN shows its error";
  EXPECT_FALSE(terminal.property_of(QStringLiteral("teller-error"), "text").toString().isEmpty());
  EXPECT_NE(terminal.find(QStringLiteral("pin-pad")), nullptr) << "and stays on the pad";
  EXPECT_EQ(terminal.find(QStringLiteral("role-shell")), nullptr);
  EXPECT_EQ(places(), at_rest) << "the error moved the pad";
  ASSERT_TRUE(terminal.tap(QStringLiteral("pin-key-1")));
  EXPECT_EQ(places(), at_rest) << "the next key moved the pad";

  ASSERT_TRUE(terminal.enter_pin(QStringLiteral("234")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("role-shell"))) << "PIN 1234 signs the teller in";
  const QVariantList tabs = terminal.property_of(QStringLiteral("role-shell"), "barTabs").toList();
  QStringList names;
  for (const QVariant& tab : tabs) names << tab.toMap().value(QStringLiteral("name")).toString();
  // A teller without an open till on this terminal is held at the till's screens (the till lock).
  EXPECT_EQ(names, QStringList{QStringLiteral("till")}) << names.join(',').toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString() == "synced"; }, kWaitMs))
      << terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString().toStdString();
  EXPECT_EQ(terminal.property_of(QStringLiteral("role-shell"), "outbox.count").toInt(), 0);

  std::unique_ptr<QObject> probe = bridge_probe(terminal.engine());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(call_and_wait(probe.get(), "refreshCatalog"));
  ASSERT_TRUE(probe_ok(probe.get()));
  ASSERT_TRUE(call_and_wait(probe.get(), "listCategories"));
  ASSERT_TRUE(probe_ok(probe.get()));
  QVariant listed;
  QMetaObject::invokeMethod(probe.get(), "names", Q_RETURN_ARG(QVariant, listed));
  QStringList seeded;
  const json::Value categories = seed_value("categories.json");
  for (const json::Value& c : *categories.as_array()) seeded << QString::fromStdString(*c.find("name")->as_string());
  EXPECT_EQ(listed.toStringList(), seeded);

  // The service goes away: the teller signs out (welcomed back now) and in again with the offline
  // bundle.
  cloud.reset();
  ASSERT_TRUE(terminal.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(terminal.tap(QStringLiteral("person-sign-out")));
  ASSERT_TRUE(terminal.tap(QStringLiteral("modal-primary")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("pin-pad"))) << "signed out";
  EXPECT_EQ(terminal.property_of(QStringLiteral("teller-greeting"), "text").toString().toStdString(), "Welcome back");
  ASSERT_TRUE(terminal.enter_pin(QStringLiteral("1234")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("role-shell"))) << "signed in offline with the stored bundle";

  // A command queued now waits in the outbox; the pill counts it.
  probe = bridge_probe(terminal.engine());
  QVariant added;
  QMetaObject::invokeMethod(probe.get(), "addCustomer", Q_RETURN_ARG(QVariant, added));
  ASSERT_TRUE(added.toBool()) << "a customer made offline, its command queued";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return terminal.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() >= 1; }, kWaitMs))
      << "the outbox keeps what is queued; the pill shows "
      << terminal.property_of(QStringLiteral("role-shell"), "outbox.count").toInt();
  EXPECT_NE(terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString(), QStringLiteral("synced"));
}

// The service ends the teller's session while she works (the stand-in's development route): the
// next command her terminal sends is refused, the shell's banner says the session is paused, and
// its re-sign-in sheet asks her PIN again over the screen she was on. Her PIN there resumes the
// session, the banner goes, and what waited is sent.
TEST(TerminalRun, ASessionTheServiceEndsAsksForThePinAgainAndThenGoesOn) {
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  std::unique_ptr<DevCloud> cloud = stand_in_without_till(dir);
  ASSERT_TRUE(cloud);
  Terminal terminal(home, cloud->base_url());
  ASSERT_TRUE(enrol_by_code(terminal));
  ASSERT_TRUE(terminal.wait(QStringLiteral("pin-pad")));
  ASSERT_TRUE(terminal.enter_pin(QStringLiteral("1234")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("role-shell")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString() == "synced"; }, kWaitMs));
  EXPECT_EQ(terminal.find(QStringLiteral("reauth-sheet")), nullptr);

  http::Client client;
  auto ended = client.send({.method = "POST",
                            .url = cloud->base_url() + "/dev/sessions/end",
                            .headers = {{"Content-Type", "application/json"}},
                            .body = R"({"name":"Mona"})"});
  ASSERT_TRUE(ended.has_value());
  ASSERT_EQ(ended->status, 200) << ended->body;

  // A command made now goes to the service, which refuses her token and its refresh.
  std::unique_ptr<QObject> probe = bridge_probe(terminal.engine());
  QVariant added;
  QMetaObject::invokeMethod(probe.get(), "addCustomer", Q_RETURN_ARG(QVariant, added));
  ASSERT_TRUE(added.toBool());
  // The shell says so over the screen at once, and its banner asks for the PIN (the sheet also opens
  // by itself at the next connectivity check).
  ASSERT_TRUE(terminal.wait(QStringLiteral("banner-auth-paused"))) << "the shell says the session is paused";
  // On a loaded machine that check can come before the tap, and the banner then lies under the
  // sheet's scrim, where a tap puts the sheet away: the banner is tapped only while no sheet stands
  // (looked at right before the click, with no event between them).
  const std::optional<QPoint> banner = terminal.still_at(QString(), QStringLiteral("banner-auth-paused"));
  ASSERT_TRUE(banner);
  if (terminal.find(QStringLiteral("reauth-sheet")) == nullptr) QTest::mouseClick(&terminal.view(), Qt::LeftButton, {}, *banner);
  ASSERT_TRUE(terminal.wait(QStringLiteral("reauth-sheet"))) << "the shell asks for the PIN again";
  EXPECT_TRUE(terminal.property_of(QStringLiteral("reauth-as"), "label").toString().endsWith(QStringLiteral("Mona")))
      << terminal.property_of(QStringLiteral("reauth-as"), "label").toString().toStdString();
  EXPECT_NE(terminal.find(QStringLiteral("role-shell")), nullptr) << "over the screen she was on";

  for (const QChar d : QStringLiteral("1234")) ASSERT_TRUE(terminal.tap(QStringLiteral("pin-key-") + d));
  ASSERT_TRUE(terminal.tap(QStringLiteral("reauth-sign-in")));
  ASSERT_TRUE(terminal.gone(QStringLiteral("reauth-sheet"))) << "her PIN resumes the session";
  EXPECT_TRUE(terminal.gone(QStringLiteral("banner-auth-paused")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString() == "synced" &&
               terminal.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0;
      },
      kWaitMs))
      << "what waited is sent: " << terminal.property_of(QStringLiteral("role-shell"), "outbox.state").toString().toStdString();
}

// The seed's kitchen account on a terminal: its PIN signs in to nothing but a screen that sends
// it to the kitchen app, whose only act is to sign out again.
TEST(TerminalRun, TheKitchenAccountSignsInToNoTillScreen) {
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  std::unique_ptr<DevCloud> cloud = stand_in_without_till(dir);
  ASSERT_TRUE(cloud);

  Terminal terminal(home, cloud->base_url());
  ASSERT_TRUE(enrol_by_code(terminal));
  ASSERT_TRUE(terminal.wait(QStringLiteral("pin-pad")));
  ASSERT_TRUE(terminal.enter_pin(QStringLiteral("1357")));
  ASSERT_TRUE(terminal.wait(QStringLiteral("kitchen-account-screen")));
  EXPECT_EQ(terminal.find(QStringLiteral("role-shell")), nullptr);
  QStringList shown;
  const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
    if (!at->isVisible()) return;
    if (const QString t = at->property("text").toString(); !t.isEmpty()) shown << t;
    for (QQuickItem* child : at->childItems()) walk(child);
  };
  walk(terminal.find(QStringLiteral("kitchen-account-screen")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Use the Kitchen app"))) << shown.join(u'|').toStdString();
  ASSERT_TRUE(terminal.tap(QStringLiteral("kitchen-sign-out")));
  EXPECT_TRUE(terminal.wait(QStringLiteral("pin-pad"))) << "signed out";
}

}  // namespace
}  // namespace velto::devcloud

// The UI program's own start-up, from its library as velto runs it (runner/host.h), on the
// offscreen platform with only the bundled fonts.
int main(int argc, char** argv) {
  velto::ui::use_fixed_test_environment();
  QGuiApplication app(argc, argv);
  if (!velto::devcloud::start_ui_program()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
