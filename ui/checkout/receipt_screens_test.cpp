// The receipt preview as a cashier sees it, compared pixel for pixel with the committed references
// in ui/testdata/checkout/: a plain sale, a combo, a delivery and a voided sale on a 390x844 phone,
// English and Arabic (the plain one dark too), and the plain one in a 540-wide sheet on a 1280x800
// tablet, and the whole slip down to its QR symbol in a 1400-high window; with the catalog's texts,
// on the scripted core.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well (to make new references).
// Then the Arabic words of the receipt and chit papers, with a system font beside the kit's.
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtQuickTest/quicktest.h>

#include <functional>

#include "checkout/checkout_test_support.h"
#include "checkout/receipt_paper.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "design_system/typography.h"
#include "frame/providers.h"
#include "frame/window_shot.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::receipt_screens_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: window
    required property var receipt
    required property ReceiptPreview preview
    required property SharedState shared
    required property int boxWidth
    visible: true
    VeltoShell {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: Theme.ground
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: window.boxWidth
                height: parent.height
                color: Theme.surface
                ReceiptSheet {
                    anchors.fill: parent
                    receipt: window.receipt
                    preview: window.preview
                    shared: window.shared
                }
            }
        }
    }
}
)";

cb::ReceiptLineView line(const QString& name, qint64 qty, qint64 total) {
  cb::ReceiptLineView l;
  l.name = name;
  l.qty = qty;
  l.line_total_minor = total;
  return l;
}

cb::ReceiptView receipt_for(const QString& kind, bool ar) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("9f3a-77");
  r.order_number = 42;
  r.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  r.payment_label = ar ? QStringLiteral("نقدي") : QStringLiteral("Cash");
  r.is_cash = true;
  r.service_mode = QStringLiteral("takeaway");
  r.tax_inclusive = true;
  r.tax_rate = 0.14;
  cb::ReceiptLineView latte = line(ar ? QStringLiteral("لاتيه") : QStringLiteral("Latte"), 2, 7000);
  latte.size_label = QStringLiteral("L");
  latte.addons = {{ar ? QStringLiteral("حليب شوفان") : QStringLiteral("Oat milk"), 500}};
  r.lines = {latte, line(ar ? QStringLiteral("كرواسون") : QStringLiteral("Croissant"), 1, 4500)};
  if (kind == QLatin1String("combo")) {
    cb::ReceiptLineView meal = line(ar ? QStringLiteral("وجبة برجر") : QStringLiteral("Burger meal"), 1, 16000);
    meal.kind = QStringLiteral("combo");
    meal.unit_price_minor = 16000;
    cb::ReceiptPartView burger;
    burger.name = ar ? QStringLiteral("برجر") : QStringLiteral("Burger");
    burger.qty = 1;
    burger.addons = {{ar ? QStringLiteral("جبن") : QStringLiteral("Cheese"), 1500}};
    burger.note = ar ? QStringLiteral("بدون بصل") : QStringLiteral("no onion");
    cb::ReceiptPartView fries;
    fries.name = ar ? QStringLiteral("بطاطس") : QStringLiteral("Fries");
    fries.qty = 1;
    fries.size_label = QStringLiteral("XL");
    fries.surcharge_minor = 1000;
    meal.parts = {burger, fries};
    r.lines = {meal};
  }
  qint64 subtotal = 0;
  for (const auto& l : r.lines) subtotal += l.kind == QLatin1String("combo") ? l.unit_price_minor : l.line_total_minor;
  r.subtotal_minor = subtotal;
  r.tax_minor = subtotal * 14 / 114;
  r.total_minor = subtotal;
  r.amount_tendered_minor = (subtotal / 10000 + 1) * 10000;
  r.change_minor = r.amount_tendered_minor - subtotal;
  if (kind == QLatin1String("delivery")) {
    r.is_delivery = true;
    r.delivery_channel = QStringLiteral("phone");
    r.customer_name = ar ? QStringLiteral("منى حسن") : QStringLiteral("Mona Hassan");
    r.customer_phone = QStringLiteral("0100 123 4567");
    r.delivery_address = ar ? QStringLiteral("١٢ شارع النيل، الزمالك") : QStringLiteral("12 Nile St, Zamalek");
    r.delivery_zone = ar ? QStringLiteral("الزمالك") : QStringLiteral("Zamalek");
    r.delivery_fee_minor = 1500;
    r.total_minor += 1500;
    r.is_cash = false;
    r.payment_label = ar ? QStringLiteral("بطاقة") : QStringLiteral("Card");
    r.payments = {{r.payment_label, r.total_minor}};
  }
  if (kind == QLatin1String("voided")) r.is_voided = true;
  return r;
}

class ReceiptScreens : public CheckoutTest {
 protected:
  // The receipt sheet of `receipt` in a phone's window, laid out.
  void show_sheet(QQmlEngine& engine, const cb::ReceiptView& receipt, ReceiptPreview& preview, frame::SharedState& shared,
                  std::unique_ptr<QObject>& root) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/receipt_screens_test.qml")));
    root.reset(component.createWithInitialProperties({{QStringLiteral("receipt"), QVariant::fromValue(receipt)},
                                                      {QStringLiteral("preview"), QVariant::fromValue(&preview)},
                                                      {QStringLiteral("shared"), QVariant::fromValue(&shared)},
                                                      {QStringLiteral("boxWidth"), 390}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->resize(390, 1400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  }
};

TEST_F(ReceiptScreens, TheReceiptPreviewMatchesItsReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  struct Shot {
    const char* kind;
    const char* device;
    const char* theme;
  };
  const Shot shots[] = {{"plain", "phone", "light"},  {"plain", "phone", "dark"}, {"combo", "phone", "light"},
                        {"delivery", "phone", "light"}, {"voided", "phone", "light"}, {"plain", "tablet", "light"},
                        // The whole slip down to the QR symbol.
                        {"plain", "tall", "light"}};
  cb::DeviceConfigView config;
  config.branch_name = QStringLiteral("Zamalek");
  config.show_receipt_stub = true;
  config.show_receipt_get_velto = true;
  scripted.answer(fn::device_config, config);
  scripted.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
  scripted.answer(core_bridge::fn::format_time, QStringLiteral("01/03/2026 11:30 AM"));
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Shot& shot : shots) {
    for (const char* lang : {"en", "ar"}) {
      const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
      const bool tablet = QLatin1StringView(shot.device) == QLatin1StringView("tablet");
      const bool tall = QLatin1StringView(shot.device) == QLatin1StringView("tall");
      scripted.answer(core_bridge::fn::receipt_footer, ar ? QStringLiteral("\u0634\u0643\u0631\u0627\u064b \u0644\u0643!") : QStringLiteral("Thank you!"));
      Theme::instance()->setChoice(QString::fromLatin1(shot.theme));
      VeltoLocale::instance()->set(QString::fromLatin1(lang));
      // A toast an earlier test left standing would lie over the slip's foot.
      for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
        AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
      frame::SharedState shared;
      shared.set_core(core);
      ReceiptPreview preview(core, printer, &timers);
      QQmlComponent component(&engine);
      component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/receipt_screens_test.qml")));
      ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
      std::unique_ptr<QObject> root(component.createWithInitialProperties(
          {{QStringLiteral("receipt"), QVariant::fromValue(receipt_for(QString::fromLatin1(shot.kind), ar))},
           {QStringLiteral("preview"), QVariant::fromValue(&preview)},
           {QStringLiteral("shared"), QVariant::fromValue(&shared)},
           {QStringLiteral("boxWidth"), tablet ? 540 : 390}}));
      ASSERT_TRUE(root) << component.errorString().toStdString();
      auto* window = qobject_cast<QQuickWindow*>(root.get());
      window->resize(tablet ? 1280 : 390, tablet ? 800 : tall ? 1400 : 844);
      for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
      clock.advance(1000);
      QCoreApplication::processEvents();
      const QString name = QStringLiteral("receipt-%1-%2-%3-%4.png")
                               .arg(QLatin1StringView(shot.kind), QLatin1StringView(shot.device),
                                    QLatin1StringView(shot.theme), QLatin1StringView(lang));
      screen_references::expect_matches(window, refs, write_dir, name);
      screen_references::end_shot(engine, root);
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

QQuickItem* find_item(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* found = find_item(child, name)) return found;
  return nullptr;
}

// The symbol the slip draws, cut from the window with the paper's white around it, read by a
// barcode reader: the printed receipt's web address, which the slip also writes under it.
// A long order number keeps its box on the preview's paper, set smaller as the printed one is.
TEST_F(ReceiptScreens, ALongOrderNumberKeepsItsBoxOnThePaper) {
  scripted.answer(fn::device_config, cb::DeviceConfigView{});
  frame::SharedState shared;
  shared.set_core(core);
  ReceiptPreview preview(core, printer, &timers);
  cb::ReceiptView r = receipt_for(QStringLiteral("plain"), false);
  r.display_number = QStringLiteral("TERRACE-BAR-2-0000012345");
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  ASSERT_NO_FATAL_FAILURE(show_sheet(engine, r, preview, shared, root));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* paper = find_item(window->contentItem(), QStringLiteral("receipt-paper"));
  QQuickItem* box = find_item(window->contentItem(), QStringLiteral("receipt-order-box"));
  QQuickItem* number = find_item(window->contentItem(), QStringLiteral("receipt-order-number"));
  ASSERT_TRUE(paper && box && number);
  EXPECT_EQ(number->property("text").toString(), QStringLiteral("#TERRACE-BAR-2-0000012345"));
  const QRectF sheet = paper->mapRectToScene(QRectF(0, 0, paper->width(), paper->height()));
  const QRectF drawn = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
  EXPECT_GE(drawn.left(), sheet.left()) << "the box starts on the paper";
  EXPECT_LE(drawn.right(), sheet.right()) << "the box ends on the paper";
  EXPECT_LE(number->property("contentWidth").toReal(), box->width()) << "the number fits its box";
}

TEST_F(ReceiptScreens, TheSlipsQrSymbolReadsAsThePrintedAddress) {
  const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (reader.isEmpty()) GTEST_SKIP() << "no zbarimg here";
  cb::DeviceConfigView config;
  config.show_receipt_stub = true;
  config.show_receipt_get_velto = true;
  scripted.answer(fn::device_config, config);
  scripted.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
  scripted.answer(core_bridge::fn::format_time, QStringLiteral("01/03/2026 11:30 AM"));
  scripted.answer(core_bridge::fn::receipt_footer, QStringLiteral("Thank you!"));
  frame::SharedState shared;
  shared.set_core(core);
  ReceiptPreview preview(core, printer, &timers);
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  ASSERT_NO_FATAL_FAILURE(show_sheet(engine, receipt_for(QStringLiteral("plain"), false), preview, shared, root));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* qr = find_item(window->contentItem(), QStringLiteral("receipt-qr"));
  ASSERT_TRUE(qr);
  const QRectF symbol = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
  const QRectF box = symbol.adjusted(-10, -10, 10, 10);
  ASSERT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(box)) << "the symbol is on screen";
  // The canvas paints on a later frame than the one that laid it out: wait for its ink.
  QImage shot;
  const auto inked = [&] {
    shot = frame::window_shot(*window).copy(box.toRect());
    for (int y = 10; y < shot.height() - 10; ++y)
      for (int x = 10; x < shot.width() - 10; ++x)
        if (qGray(shot.pixel(x, y)) < 64) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(inked, 10000));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("qr.png"));
  ASSERT_TRUE(shot.save(file));
  QProcess read;
  read.start(reader, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
  ASSERT_TRUE(read.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed(), get_app_link());
  EXPECT_EQ(get_app_link(), QStringLiteral("velto.example/en")) << "the address the printed receipt carries";
}

// A monospaced face of the system with Arabic letters (Debian's fonts-dejavu-core, which
// scripts/install-deps.sh installs): what fontconfig offers for Arabic in place of a monospaced
// family that lacks it, on a terminal as on this machine. It sets each Arabic letter in a cell of
// its own, so a word reads broken at every letter that does not join the next ("كا بتشينو").
constexpr const char* kSystemMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class PaperWords : public ReceiptScreens {
 protected:
  void SetUp() override {
    ReceiptScreens::SetUp();
    system_mono_ = QFontDatabase::addApplicationFont(QString::fromLatin1(kSystemMono));
    ASSERT_GE(system_mono_, 0) << kSystemMono << " (fonts-dejavu-core, see scripts/install-deps.sh)";
    ASSERT_TRUE(screen_references::use_catalog_texts());
    VeltoLocale::instance()->set(QStringLiteral("ar"));
  }
  void TearDown() override {
    VeltoLocale::instance()->set(QStringLiteral("en"));
    Texts::instance()->set_provider({});
    if (system_mono_ >= 0) QFontDatabase::removeApplicationFont(system_mono_);
    ReceiptScreens::TearDown();
  }
  int system_mono_ = -1;
};

bool arabic(QChar c) {
  return c.script() == QChar::Script_Arabic || (c.script() == QChar::Script_Inherited && c.isMark());
}

// `text` laid out on one line in `font`, as a text item lays it out.
struct OneLine {
  OneLine(const QString& text, const QFont& font) : layout(text, font) {
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
  }
  QTextLayout layout;
};

// Every Arabic word of every text shown under `paper` is drawn in the kit's Arabic face, shaped
// whole: one glyph run of "IBM Plex Sans Arabic", the glyphs of the word laid out alone in the
// kit's sans at the text's size and weight. Returns the texts it read.
QStringList expect_kit_arabic(QQuickItem* paper) {
  QStringList texts;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!item->isVisible()) return;
    if (item->inherits("QQuickText")) {
      const QString text = item->property("text").toString();
      const QFont font = item->property("font").value<QFont>();
      texts << text;
      const OneLine drawn(text, font);
      for (qsizetype at = 0; at < text.size();) {
        if (!arabic(text[at]) || text[at].isMark()) {
          ++at;
          continue;
        }
        qsizetype end = at;
        while (end < text.size() && arabic(text[end])) ++end;
        const QString word = text.mid(at, end - at);
        QFont kit = font;
        kit.setFamilies({QString::fromLatin1(kSansFamily)});
        const OneLine whole(word, kit);
        const QList<QGlyphRun> runs = drawn.layout.glyphRuns(static_cast<int>(at), static_cast<int>(end - at));
        const QList<QGlyphRun> expected = whole.layout.glyphRuns();
        EXPECT_EQ(runs.size(), 1) << word.toStdString() << " in \"" << text.toStdString() << "\"";
        EXPECT_EQ(expected.size(), 1) << word.toStdString();
        if (runs.size() == 1 && expected.size() == 1) {
          // A face found through the kit's name reports its family in lower case.
          EXPECT_EQ(runs[0].rawFont().familyName().toLower().toStdString(), "ibm plex sans arabic")
              << word.toStdString() << " in \"" << text.toStdString() << "\" (" << item->objectName().toStdString() << ")";
          EXPECT_EQ(runs[0].glyphIndexes(), expected[0].glyphIndexes()) << word.toStdString();
        }
        at = end;
      }
    }
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(paper);
  return texts;
}

// An Arabic receipt on the preview's paper: the item names, the modifier, the catalog's labels
// and the taglines keep their words whole in the kit's Arabic face, however the system would set
// Arabic for a monospaced family; an item's name row is as wide as its word shaped whole.
TEST_F(PaperWords, AnArabicReceiptsWordsAreSetWholeInTheKitsArabicFace) {
  cb::DeviceConfigView config;
  config.branch_name = QStringLiteral("الزمالك");
  config.show_receipt_stub = true;
  config.show_receipt_get_velto = true;
  scripted.answer(fn::device_config, config);
  scripted.answer(core_bridge::fn::org_logo_local_path, std::optional<QString>());
  scripted.answer(core_bridge::fn::format_time, QStringLiteral("04/01/2027 07:40 م"));
  scripted.answer(core_bridge::fn::receipt_footer, QStringLiteral("شكراً لك!"));
  cb::ReceiptView r = receipt_for(QStringLiteral("plain"), true);
  cb::ReceiptLineView cappuccino = line(QStringLiteral("كابتشينو"), 1, 5500);
  cappuccino.addons = {{QStringLiteral("حليب كامل الدسم"), 0}};
  r.lines = {cappuccino, line(QStringLiteral("إسبريسو"), 2, 9000)};
  frame::SharedState shared;
  shared.set_core(core);
  ReceiptPreview preview(core, printer, &timers);
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  ASSERT_NO_FATAL_FAILURE(show_sheet(engine, r, preview, shared, root));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  QQuickItem* paper = find_item(window->contentItem(), QStringLiteral("receipt-paper"));
  ASSERT_TRUE(paper);
  const QStringList texts = expect_kit_arabic(paper);
  for (const QString& shown : {QStringLiteral("كابتشينو"), QStringLiteral("\u20662×\u2069 إسبريسو"), QStringLiteral("  + حليب كامل الدسم"),
                               QStringLiteral("الإجمالي"), QStringLiteral("سيستم واحد للمكان كله")})
    EXPECT_TRUE(texts.contains(shown)) << shown.toStdString() << " as one text: " << texts.join(u'|').toStdString();
  // The name row as drawn: the width of the word shaped whole in the kit's sans, bold 15.
  std::function<QQuickItem*(QQuickItem*)> name_row = [&](QQuickItem* item) -> QQuickItem* {
    if (item->inherits("QQuickText") && item->property("text").toString() == QStringLiteral("كابتشينو")) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = name_row(child)) return found;
    return nullptr;
  };
  QQuickItem* name = name_row(paper);
  ASSERT_TRUE(name);
  QFont kit(QString::fromLatin1(kSansFamily));
  kit.setPixelSize(15);
  kit.setWeight(QFont::Bold);
  const OneLine whole(QStringLiteral("كابتشينو"), kit);
  EXPECT_NEAR(name->property("contentWidth").toReal(), whole.layout.lineAt(0).naturalTextWidth(), 1.0);
}

// The kitchen chit's preview paper, the same way: its lines' words whole in the kit's Arabic face.
TEST_F(PaperWords, AnArabicChitsWordsAreSetWholeInTheKitsArabicFace) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Velto.Checkout
Window {
    visible: true
    width: 390
    height: 400
    KitchenChitPaper {
        lines: [{ text: "طاولة ٤", center: true, bold: true, large: true },
                { text: "1× كابتشينو", center: false, bold: true, large: false },
                { text: "  + حليب كامل الدسم", center: false, bold: false, large: false }]
    }
}
)",
                    QUrl::fromLocalFile(QStringLiteral("/chit_words_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  QQuickItem* paper = find_item(window->contentItem(), QStringLiteral("chit-paper"));
  ASSERT_TRUE(paper);
  EXPECT_TRUE(expect_kit_arabic(paper).contains(QStringLiteral("1× كابتشينو")));
}

}  // namespace
}  // namespace velto::ui::checkout::receipt_screens_test
