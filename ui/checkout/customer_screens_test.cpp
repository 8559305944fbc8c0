// The customer sheet (its search with matches, its create form), the customer card and a kitchen
// chit preview as staff see them, compared pixel for pixel with the committed references in
// ui/testdata/checkout/: a 390x844 phone and a 540-wide sheet on a 1280x800 tablet, light and dark,
// English and Arabic, with the catalog's texts, on the scripted core.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well (to make new references).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "checkout/checkout_test_support.h"
#include "checkout/chit_preview.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::customer_screens_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

// `scene`: "search", "create", "card", "chit".
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
Window {
    id: window
    required property string scene
    required property SharedState shared
    required property var customer
    required property var chit
    required property ChitPreview preview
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
                Loader {
                    anchors.fill: parent
                    sourceComponent: window.scene === "card" ? cardC : window.scene === "chit" ? chitC : sheetC
                }
            }
        }
    }
    Component {
        id: sheetC
        CustomerSheetView {
            shared: window.shared
            initialQuery: window.scene === "create" ? "0100 555" : "mo"
            // A focused field's cursor is shown or not by the window's activation: never in a shot.
            Component.onCompleted: {
                if (window.scene === "create")
                    find(this, "customer-add").clicked()
                for (const name of ["customer-search", "customer-name", "customer-phone"])
                    find(this, name).input.cursorDelegate = noCursor
            }
            function find(item, name) {
                if (item.objectName === name) return item
                for (let i = 0; i < item.children.length; ++i) {
                    const f = find(item.children[i], name)
                    if (f) return f
                }
                return null
            }
        }
    }
    Component { id: noCursor; Item {} }
    Component { id: cardC; CustomerCardView { shared: window.shared; customer: window.customer } }
    Component { id: chitC; KitchenChitSheet { chit: window.chit; preview: window.preview; lineKey: "" } }
}
)";

// Builds one customer for the search answer or the card. With the phone left out the optional
// stays unset, which is how c2 comes to be a row without a number.
cb::CustomerView person(const QString& id, const QString& name, bool member, bool pending,
                        std::optional<QString> phone = std::nullopt) {
  cb::CustomerView c;
  c.id = id;
  c.name = name;
  c.is_member = member;
  c.pending = pending;
  c.phone = std::move(phone);
  // Only a member gets a balance label. For the others the field keeps its default, and
  // CustomerRows::data() turns an unset label into an empty string.
  if (member) c.balance_label = QStringLiteral("120 pts");
  return c;
}

// The three flags go by position: center, bold, large. The heading passes true for all three, an
// item line is only bold, and an extra such as the oat milk has none.
cb::ChitLineView chit_line(const QString& text, bool center, bool bold, bool large) {
  cb::ChitLineView l;
  l.text = text;
  l.center = center;
  l.bold = bold;
  l.large = large;
  return l;
}

// The focused search and name fields show a steady cursor: the shots never catch a blink.
class CustomerScreens : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The flash time belongs to the application and not to a window, so the value found here is
    // kept for TearDown() to put back.
    flash_ = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }
  // Undoes SetUp() in reverse: the cursor setting first, then the base fixture.
  void TearDown() override {
    QGuiApplication::styleHints()->setCursorFlashTime(flash_);
    CheckoutTest::TearDown();
  }
  int flash_ = 0;
};

// Takes 4 scenes x 2 devices x 2 themes x 2 languages = 32 shots in one run. Each pass sets the
// answers, theme and language first, then creates the window, lets it settle and compares it,
// because a view made earlier could load with the settings of the pass before.
TEST_F(CustomerScreens, TheSheetsMatchTheirReferences) {
  ManualAnimationClock clock;
  // The pictures contain words, so the catalog's texts have to be in place before any view loads;
  // if they are not, the test stops before the first shot.
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  // The path is joined by the compiler from adjacent literals, so VELTO_UI_TESTDATA_DIR has to be
  // defined as a quoted string.
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  // One answer serves whichever permission is asked for. CustomerCardSheet::begin() goes on to ask
  // for the addresses only when it is true, so the answer below depends on this one.
  scripted.answer(core_bridge::fn::can, true);  // can: create, see addresses
  cb::CustomerAddressView home;
  home.label = QStringLiteral("Home");
  home.text = QStringLiteral("12 Nile St, Zamalek");
  home.notes = QStringLiteral("Floor 3, flat 7");
  home.use_count = 3;
  // The second address leaves label and notes unset, so CustomerCardSheet::addresses() gives ""
  // for both. The card is thus drawn with a full entry and a bare one.
  cb::CustomerAddressView office;
  office.text = QStringLiteral("5 Tahrir Sq");
  office.use_count = 1;
  scripted.answer(core_bridge::fn::customer_addresses, QList<cb::CustomerAddressView>{home, office});
  // The chit as the core words it in the language in force (its order type in Arabic on an Arabic one).
  const auto chit_of = [](bool ar) {
    // Only the table line follows the language; the other lines are the same in both. The indent
    // of the "+" and "!" lines is part of their text, since chit_line() sets nothing for it.
    cb::CartKitchenChit chit;
    chit.lines = {chit_line(QStringLiteral("KITCHEN"), true, true, true),
                  chit_line(ar ? QStringLiteral("طاولة 4 · تناول بالمحل") : QStringLiteral("Table 4 · Dine in"), true, false, false),
                  chit_line(QStringLiteral("--------------------------------"), false, false, false),
                  chit_line(QStringLiteral("2 x Latte (L)"), false, true, false), chit_line(QStringLiteral("   + Oat milk"), false, false, false),
                  chit_line(QStringLiteral("1 x Croissant"), false, true, false), chit_line(QStringLiteral("   ! warm it"), false, false, false)};
    return chit;
  };
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  // The Velto modules that kFrame imports are looked up under this path, so it is added before
  // setData() compiles the source.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const char* scene : {"search", "create", "card", "chit"}) {
    for (const char* device : {"phone", "tablet"}) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          // The loop variables are plain char pointers; wrapping them compares the text, where ==
          // on the pointers would compare addresses.
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          const bool tablet = QLatin1StringView(device) == QLatin1StringView("tablet");
          // Scripted again for each shot because the names follow the language, and before the
          // window exists so that a search made while it loads gets these rows. They cover a
          // member with a phone, a pending customer without one and a plain customer with one.
          scripted.answer(core_bridge::fn::search_customers, QList<cb::CustomerView>{
                                   person("c1", ar ? QStringLiteral("منى حسن") : QStringLiteral("Mona Hassan"), true, false,
                                          QStringLiteral("0100 123 4567")),
                                   person("c2", ar ? QStringLiteral("مريم علي") : QStringLiteral("Mariam Ali"), false, true),
                                   person("c3", ar ? QStringLiteral("مصطفى كامل") : QStringLiteral("Mostafa Kamel"), false, false,
                                          QStringLiteral("0122 987 6543"))});
          // A toast an earlier test left standing would lie over the sheet's foot.
          for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
            AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
          // Theme and locale are shared by the whole process and carry over from the pass before,
          // so both are set each time, before the view is created.
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          // shared and preview are declared before root: locals are destroyed in reverse order, so
          // the window, which gets plain pointers to both, cannot outlive them.
          frame::SharedState shared;
          shared.set_core(core);
          ChitPreview preview(core, printer, &timers);
          QQmlComponent component(&engine);
          // The source comes from memory. The URL names it in error messages and serves as the
          // base for relative paths, so no such file has to exist.
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/customer_screens_test.qml")));
          ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
          std::unique_ptr<QObject> root(component.createWithInitialProperties(
              {{QStringLiteral("scene"), QString::fromLatin1(scene)},
               {QStringLiteral("shared"), QVariant::fromValue(&shared)},
               {QStringLiteral("customer"),
                QVariant::fromValue(person("c1", ar ? QStringLiteral("منى حسن") : QStringLiteral("Mona Hassan"), true, false,
                                           QStringLiteral("0100 123 4567")))},
               {QStringLiteral("chit"), QVariant::fromValue(chit_of(ar))},
               {QStringLiteral("preview"), QVariant::fromValue(&preview)},
               {QStringLiteral("boxWidth"), tablet ? 540 : 390}}));
          // Creation needs a value for each of the six required properties of kFrame, under the
          // same names as in the map above. A new required property there has to be added to the
          // map too.
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          // On the phone the box is as wide as the window, 390. On the tablet a 540 box is centred
          // in 1280, which leaves (1280 - 540) / 2 = 370 of ground on each side.
          window->resize(tablet ? 1280 : 390, tablet ? 800 : 844);
          // Several rounds, because handling one event can post others, such as the layout that
          // follows the resize. The clock moves on only after that, and one more round handles
          // what its step posted.
          for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
          clock.advance(1000);
          QCoreApplication::processEvents();
          // The name is the key to the reference picture: "card" on a dark Arabic tablet gives
          // customer-card-tablet-dark-ar.png, while "chit" has its own prefix, as in
          // chit-cart-phone-light-en.png. Changing a loop value or the pattern means renaming the
          // references.
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene) == QLatin1StringView("chit") ? QStringLiteral("chit-cart")
                                                                                               : QStringLiteral("customer-") +
                                                                                                     QLatin1StringView(scene),
                                        QLatin1StringView(device), QLatin1StringView(theme), QLatin1StringView(lang));
          screen_references::expect_matches(window, refs, write_dir, name);
          screen_references::end_shot(engine, root);
        }
      }
    }
  }
  // The last pass leaves the process in the dark theme and Arabic, with the catalog's texts. These
  // lines put back light and English and an empty text provider for the tests that run after this
  // one.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace
}  // namespace velto::ui::checkout::customer_screens_test
