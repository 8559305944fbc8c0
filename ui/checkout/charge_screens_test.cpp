// The charge sheet as a cashier sees it, compared pixel for pixel with the committed references in
// ui/testdata/checkout/: the dialog on a 1280x800 tablet and the large sheet on a 390x844 phone,
// with cash tendered (the change shown), a split paid past the total and the done card after a cash sale; each light and dark,
// English and Arabic, with the catalog's texts, on the scripted core.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well (to make new references).
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "checkout/charge_flow.h"
#include "checkout/charge_sheet.h"
#include "checkout/checkout_test_support.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::checkout::charge_screens_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeSheet sheet
    required property bool dialog
    required property size box
    visible: true
    VeltoShell {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: window.dialog ? Theme.ground : Theme.surface
            Rectangle {
                anchors.centerIn: parent
                width: window.dialog ? window.box.width : parent.width
                height: window.dialog ? window.box.height : parent.height
                radius: window.dialog ? 20 : 0
                color: Theme.surface
                border.width: window.dialog ? 1 : 0
                border.color: Theme.hairline
                ChargeSheetView { anchors.fill: parent; sheet: window.sheet }
            }
        }
    }
}
)";

cb::PaymentMethodView method(const QString& id, const QString& label, bool cash, const QString& icon = {}) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = label;
  m.is_cash = cash;
  m.icon = icon;
  return m;
}

class ChargeScreens : public CheckoutTest {};

TEST_F(ChargeScreens, TheSheetMatchesItsReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  struct Scene {
    const char* name;
    int width, height;
    bool dialog;
  };
  const Scene scenes[] = {{"charge-dialog", 1280, 800, true}, {"charge-sheet", 390, 844, false}};
  for (const Scene& scene : scenes) {
    for (const char* state : {"cash", "split", "done"}) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          const bool done = QLatin1StringView(state) == QLatin1StringView("done");
          const bool split = QLatin1StringView(state) == QLatin1StringView("split");
          cb::CartTotals totals;
          totals.item_count = 2;
          totals.subtotal_minor = totals.total_minor = 3750;
          scripted.answer(16, QList<cb::PaymentMethodView>{
                                  method("cash", ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"), true),
                                  method("card", ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"), false, "card"),
                                  method("visa", QStringLiteral("Visa"), false, "card")});
          scripted.answer(203, std::optional<QString>());
          scripted.answer(69, totals);
          scripted.answer(60, QList<cb::RewardLineInput>{});
          cb::TenderSummaryView tender;
          tender.due_minor = tender.cash_due_minor = 3750;
          tender.change_minor = 1250;
          tender.due_label_key = QStringLiteral("order.total");
          if (split) tender.split_remaining_minor = -1000;
          scripted.answer(295, tender);
          scripted.answer(276, std::optional<cb::CheckoutSplit>());
          scripted.answer(72, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")}, {10000, QStringLiteral("100")}});
          cb::ReceiptView receipt;
          receipt.local_order_id = QStringLiteral("ord-7");
          receipt.order_number = 12;
          receipt.payment_label = QStringLiteral("Cash");
          receipt.total_minor = 3750;
          receipt.change_minor = 1250;
          receipt.is_cash = true;
          scripted.answer(77, receipt);
          scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));

          if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          CheckoutModel::Deps deps;
          deps.core = core;
          frame::SharedState shared;
          deps.shared = &shared;
          deps.timers = &timers;
          deps.printer = printer;
          deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
          CheckoutModel model(std::move(deps));
          model.start(CartTarget{}, false, QStringLiteral("till-1"));
          settle();
          model.select_method(QStringLiteral("cash"));
          model.set_tendered(5000);
          settle();
          if (split) {
            model.toggle_split();
            model.set_split_amount(QStringLiteral("card"), 2000);
            model.set_split_amount(QStringLiteral("cash"), 2750);
            settle();
          }
          if (done) {
            model.charge();
            settle();
          }
          ChargeSheet sheet(&model);
          QQmlEngine engine;
          engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
          QQmlComponent component(&engine);
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_screens_test.qml")));
          const QSize box = charge_dialog_size(QSize(scene.width, scene.height), 0);
          std::unique_ptr<QObject> root(component.createWithInitialProperties(
              {{QStringLiteral("sheet"), QVariant::fromValue(&sheet)},
               {QStringLiteral("dialog"), scene.dialog},
               {QStringLiteral("box"), box}}));
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          window->resize(scene.width, scene.height);
          for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
          clock.advance(1000);
          QCoreApplication::processEvents();
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene.name), QLatin1StringView(state),
                                        QLatin1StringView(theme), QLatin1StringView(lang));
          screen_references::expect_matches(window, refs, write_dir, name);
          root.reset();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace
}  // namespace velto::ui::checkout::charge_screens_test
