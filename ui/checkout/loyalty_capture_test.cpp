// The loyalty capture and the award sheet on the scripted core and manual timers: when a scanner's
// keys are handed off (a token at once, a phone only on Enter, stray keys gone at 400 ms), the same
// through the hidden scanner field of the capture's view with real key presses, and the award's
// faces and words.
#include "checkout/loyalty_capture.h"

#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "checkout/checkout_test_support.h"
#include "checkout/loyalty_award.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"

namespace velto::ui::checkout::loyalty_capture_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

const QString kToken = QStringLiteral("M0123456789abcdefghijkl");  // "M" and 22 more

class Capture : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    classify("partial");
    capture.set_core(core);
    capture.set_timers(&timers);
    capture.set_resolver([this](const std::optional<QString>& token, const std::optional<QString>& phone) {
      handed.append(token ? QStringLiteral("token:") + *token : QStringLiteral("phone:") + phone.value_or(QString()));
      return QtFuture::makeReadyFuture(false);
    });
    QObject::connect(&capture, &LoyaltyCaptureController::clearScanner, [this] { field.clear(); });
  }
  void classify(const char* kind, const QString& value = {}) {
    scripted.answer(f::classify_loyalty_input, cb::LoyaltyScanInput{QString::fromLatin1(kind), value});
  }
  // A scanner's keys, one by one, into the hidden field (the core sees the whole text each time).
  void type(const QString& text, const char* kind_at_end = "partial", const QString& value = {}) {
    for (int i = 0; i < text.size(); ++i) {
      if (i == text.size() - 1) classify(kind_at_end, value);
      field += text[i];
      capture.scannerChanged(field);
    }
  }

  LoyaltyCaptureController capture;
  QString field;
  QStringList handed;
};

TEST_F(Capture, AScannersKeysAreHandedOffOnceByKind) {
  struct Case {
    const char* name;
    QString keys;
    const char* kind;
    QString value;
    bool enter;
    QStringList handed;
  };
  const Case cases[] = {
      {"a token without Enter", kToken, "token", kToken, false, {QStringLiteral("token:") + kToken}},
      {"a token with Enter", kToken, "token", kToken, true, {QStringLiteral("token:") + kToken}},
      {"a phone without Enter", QStringLiteral("01012345678"), "phone", QStringLiteral("01012345678"), false, {}},
      {"a phone with Enter", QStringLiteral("01012345678"), "phone", QStringLiteral("01012345678"), true,
       {QStringLiteral("phone:01012345678")}},
      {"stray keys", QStringLiteral("x7!"), "partial", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handed.clear();
    field.clear();
    classify("partial");
    type(c.keys, c.kind, c.value);
    // The field was emptied when a token was seen, so Enter offers an empty (or partial) text.
    if (QLatin1String(c.kind) == QLatin1String("token")) {
      EXPECT_TRUE(field.isEmpty());
      classify("partial");
    }
    if (c.enter) capture.scannerSubmitted(field);
    settle();
    EXPECT_EQ(handed, c.handed);
    timers.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(field.isEmpty());
  }
}

TEST_F(Capture, StrayKeysGoFourHundredMillisecondsAfterTheLast) {
  type(QStringLiteral("ab"));
  timers.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(field, QStringLiteral("ab"));
  type(QStringLiteral("c"));  // pushes the clear back
  timers.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(field, QStringLiteral("abc"));
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(field.isEmpty());
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(Capture, NothingIsHandedOffWhileTheOwnerIsBusy) {
  capture.set_busy(true);
  type(kToken, "token", kToken);
  EXPECT_TRUE(handed.isEmpty());
  capture.set_busy(false);
  classify("phone", QStringLiteral("01012345678"));
  capture.lookUpPhone(QStringLiteral("010 1234 5678"));
  EXPECT_EQ(handed, QStringList{QStringLiteral("phone:01012345678")});
}

// The capture's view in a window: the scanner's keys are real key presses into the hidden field
// found by its object name, which holds the focus.
constexpr const char* kScanFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property LoyaltyCaptureController capture
    width: 500
    height: 400
    visible: true
    VeltoShell {
        anchors.fill: parent
        LoyaltyScanCapture { width: 460; capture: window.capture }
    }
}
)";

class ScannerField : public Capture {
 protected:
  void SetUp() override {
    Capture::SetUp();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kScanFrame, QUrl::fromLocalFile(QStringLiteral("/loyalty_scan_test.qml")));
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("capture"), QVariant::fromValue(&capture)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    settle();
    scanner = find(window->contentItem(), QStringLiteral("loyalty-scanner"));
    ASSERT_TRUE(scanner);
  }
  void TearDown() override {
    window.reset();
    Capture::TearDown();
  }
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  // Key presses into the window; the core answers `kind_at_end` for the whole text at the last.
  void press(const QString& keys, const char* kind_at_end = "partial", const QString& value = {}) {
    for (int i = 0; i < keys.size(); ++i) {
      classify(i == keys.size() - 1 ? kind_at_end : "partial", i == keys.size() - 1 ? value : QString());
      QTest::keyClick(window.get(), keys[i].toLatin1());
    }
    settle();
  }
  void enter() {
    classify("partial");
    QTest::keyClick(window.get(), Qt::Key_Return);
    settle();
  }
  QString scanner_text() const { return scanner->property("text").toString(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* scanner = nullptr;
};

TEST_F(ScannerField, KeysIntoTheHiddenFieldAreHandedOffOnce) {
  EXPECT_TRUE(scanner->hasActiveFocus());
  // A token: handed off as its last key lands, the field emptied; a later Enter hands nothing.
  press(kToken, "token", kToken);
  EXPECT_EQ(handed, QStringList{QStringLiteral("token:") + kToken});
  EXPECT_EQ(scanner_text(), QString());
  enter();
  EXPECT_EQ(handed.size(), 1);

  // A phone waits for Enter, then goes once.
  handed.clear();
  press(QStringLiteral("01012345678"), "phone", QStringLiteral("01012345678"));
  EXPECT_TRUE(handed.isEmpty());
  QTest::keyClick(window.get(), Qt::Key_Return);
  settle();
  EXPECT_EQ(handed, QStringList{QStringLiteral("phone:01012345678")});
  EXPECT_TRUE(scanner->hasActiveFocus());
}

TEST_F(ScannerField, StrayKeysLeaveTheFieldFourHundredMillisecondsAfterTheLast) {
  press(QStringLiteral("x7"));
  timers.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(scanner_text(), QStringLiteral("x7"));
  press(QStringLiteral("!"));
  timers.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(scanner_text(), QStringLiteral("x7!"));
  timers.advance(std::chrono::milliseconds(1));
  settle();
  EXPECT_EQ(scanner_text(), QString());
  enter();
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(Capture, TheAwardsWordsAndFaces) {
  // The counted units answer with their catalog texts, a base and its one form; a form the
  // catalog lacks comes back as its key.
  const QHash<QString, QString> units = {{QStringLiteral("loyalty.orders_count"), QStringLiteral("{count} orders")},
                                         {QStringLiteral("loyalty.orders_count_one"), QStringLiteral("{count} order")},
                                         {QStringLiteral("loyalty.points_count"), QStringLiteral("{count} points")},
                                         {QStringLiteral("loyalty.points_count_one"), QStringLiteral("{count} point")}};
  const auto tr = [&units](const QString& key) {
    if (units.contains(key)) return units.value(key);
    if (key.startsWith(QLatin1String("loyalty.orders_count")) || key.startsWith(QLatin1String("loyalty.points_count")))
      return key;
    return QStringLiteral("<") + key + QStringLiteral(">");
  };
  cb::LoyaltyMemberView visits;
  visits.name = QStringLiteral("Laila");
  visits.mode = QStringLiteral("visits");
  visits.balance = 12;
  visits.next_reward_cost = 10;
  struct Case {
    const char* name;
    cb::LoyaltyAwardOutcome outcome;
    const char* headline;
    const char* icon;
    QString detail;
  };
  cb::LoyaltyAwardOutcome queued;
  queued.queued = true;
  cb::LoyaltyAwardOutcome collected;
  collected.already_awarded = true;
  collected.member = visits;
  cb::LoyaltyAwardOutcome added;
  added.points_awarded = 5;
  cb::LoyaltyMemberView points = visits;
  points.mode = QStringLiteral("points");
  points.balance = 7;
  added.member = points;
  const Case cases[] = {
      {"queued, no member", queued, "loyalty.points_queued", "icloud.and.arrow.up", QStringLiteral("<loyalty.queued_hint>")},
      {"already collected", collected, "loyalty.already_collected", "checkmark.seal",
       QStringLiteral("\u2068Laila\u2069 \u2014 \u206612\u2069 orders \u00b7 <loyalty.reward_earned>")},
      {"points added", added, "loyalty.points_added", "checkmark.circle.fill",
       QStringLiteral("\u2068Laila\u2069 \u2014 \u20667\u2069 points \u00b7 \u20667 / 10\u2069")},
      {"no points", cb::LoyaltyAwardOutcome{}, "loyalty.no_points", "exclamationmark.circle",
       QStringLiteral("<loyalty.queued_hint>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loyalty_award_headline_key(c.outcome), QString::fromLatin1(c.headline));
    EXPECT_EQ(loyalty_award_icon(c.outcome), QString::fromLatin1(c.icon));
    EXPECT_EQ(loyalty_award_detail(tr, c.outcome), c.detail);
  }

  // A known member: waiting, awarded at once with its id and no input; a failure shows the input.
  scripted.fail(f::loyalty_award, cb::VeltoError::validation(QString(), QStringLiteral("too late")));
  LoyaltyAwardSheet sheet(core, {QStringLiteral("2026-03-01T09:30:00Z"), std::nullopt, QStringLiteral("L-1"),
                                 QStringLiteral("m1")});
  EXPECT_EQ(sheet.face(), QStringLiteral("waiting"));
  sheet.begin();
  settle();
  EXPECT_EQ(scripted.last(f::loyalty_award).args.value(5).toString(), QStringLiteral("m1"));
  EXPECT_EQ(sheet.face(), QStringLiteral("input"));
  EXPECT_FALSE(sheet.busy());
  scripted.answer(f::loyalty_award, added);
  EXPECT_EQ(result_of(sheet.award(kToken, std::nullopt)), true);
  const QVariantList sent = scripted.last(f::loyalty_award).args;
  EXPECT_EQ(sent.value(3).toString(), kToken);
  EXPECT_TRUE(sent.value(5).isNull());  // the member id only without a token or phone
  EXPECT_EQ(sheet.face(), QStringLiteral("result"));
  EXPECT_EQ(sheet.headline_key(), QStringLiteral("loyalty.points_added"));
}

}  // namespace
}  // namespace velto::ui::checkout::loyalty_capture_test
