// The screens a teller meets from the set-up form to the done card, and the settings, walked as
// staff walk them (the driver of ui/tests/system/terminal_driver.h over the stand-in in this process, a
// printer sink on 127.0.0.1, the real UI program over the real libvelto_core.so, offscreen) at a
// phone's 390x844, an upright tablet's 800x1280 and a landscape one's 1280x800, in English light and
// Arabic dark: the set-up form, the PIN pad and a refused PIN; the sell screen with its menu and
// categories, the item and combo sheets, the cart (on a phone its sheet), a line's tools, its
// kitchen sheet and its chit on paper, the order's note and its live name; the charge sheet with
// cash and Exact, the tip, the discount, the customer sheet and the split; the done card; the
// person sheet, Settings, its printer sheet with a test print's answer, the sync page and the
// device, diagnostics and legal sheets. Where the window gives a text its room, every word of it
// reads whole, and what a control says back stands where the person sees it. On a phone, a
// removal toast's Undo over the cart sheet takes every tap on and around its word, at once or held.
// In a program just started, the first removal toast's Undo and the first done card's "Add points"
// each take a press and release at one instant, and nothing beneath them does; the charge sheet's
// chevrons point the language's way.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "testing/printer_sink.h"
#include "ui/tests/system/screen_audit.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

// The window system's mouse event as the test library hands it on (QtGui's own, for tests).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace velto::devcloud::audit_sell {
namespace {

using namespace day;
using audit::Audit;
using audit::close_by_escape;
using audit::in_window;
using audit::look_at;

const QString kHotDrinks = QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b");
const QString kLatte = QStringLiteral("tile-569fcfc0-c5dc-5db7-871d-6bd320014263");
const QString kBreakfast = QStringLiteral("category-ac94de61-e58e-52eb-bccc-3f65e9f26868");

// Whether `item` stands whole in the window and inside every clipping item above it (not scrolled
// out of its flickable's view, not below the fold).
bool in_sight(QQuickItem* item, const QSize& window) {
  if (item == nullptr) return false;
  const QRectF box = in_window(item).adjusted(0.5, 0.5, -0.5, -0.5);
  if (!QRectF(0, 0, window.width(), window.height()).contains(box)) return false;
  for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (up->clip() && !in_window(up).contains(box)) return false;
  }
  return true;
}

// A tap on a menu tile, seen in the cart's count (on a phone its bar's), and the sell screen's one
// action done before the next tap.
bool add(Terminal& t, const QString& tile, int count) {
  if (t.view().width() >= 600) return add_to_cart(t, tile, count);
  if (!t.tap(tile)) return false;
  const bool seen = t.wait_until(QStringLiteral("sell-bar"), [&](QQuickItem* bar) { return bar->property("count").toInt() == count; });
  EXPECT_TRUE(seen) << "the bar counts " << t.property_of(QStringLiteral("sell-bar"), "count").toInt() << ", not " << count;
  return seen && sell_idle(t);
}

// A category's chip swiped into its row's view, as a person swipes the chips (the list makes the
// chips it shows), then tapped.
bool tap_category(Terminal& t, const QString& chip) {
  QQuickItem* list = t.find(QStringLiteral("menu-categories"));
  if (list == nullptr) return false;
  // The chips come with the menu's categories, an answer of the core's that a loaded machine gives
  // late: the row is swiped through once they are in it, never before.
  if (!wait_for([&] { return list->property("count").toInt() > 0; })) return false;
  const qreal origin = list->property("originX").toReal();
  const qreal most = origin + list->property("contentWidth").toReal() - list->width();
  for (qreal x = origin; t.find(chip) == nullptr && x < most + list->width() / 2; x += list->width() / 2) {
    list->setProperty("contentX", std::min(x, most));
    QMetaObject::invokeMethod(list, "forceLayout");  // the chips of the new place made now
  }
  QQuickItem* item = t.find(chip);
  if (item == nullptr) return false;
  if (in_window(list).contains(in_window(item))) return t.tap(chip);
  auto* content = list->property("contentItem").value<QQuickItem*>();
  const qreal centre = content->mapFromItem(item, QPointF(item->width() / 2, 0)).x();
  list->setProperty("contentX", std::clamp<qreal>(centre - list->width() / 2, origin, std::max(origin, most)));
  return t.tap(chip);
}

// A finger held on the shown item `name` until `appears` shows, then lifted.
bool hold(Terminal& t, const QString& name, const QString& appears) {
  const std::optional<QPoint> at = t.still_at(QString(), name);
  if (!at) return false;
  QTest::mousePress(&t.view(), Qt::LeftButton, {}, *at);
  const bool held = t.wait(appears);
  QTest::mouseRelease(&t.view(), Qt::LeftButton, {}, *at);
  return held;
}

// The first of `names` shown, once one is; none when none came.
QString wait_any(Terminal& t, const QStringList& names) {
  QString found;
  (void)wait_for([&] {
    for (const QString& name : names) {
      if (t.find(name) != nullptr) found = name;
    }
    return !found.isEmpty();
  });
  return found;
}

// The way a chevron drawn in `box` of `picture` points: +1 right, -1 left, 0 nothing drawn. Its
// ink (what differs from the box's corner) at its middle row stands further right than at its top
// for ">", further left for "<".
int chevron_points(const QImage& picture, const QRectF& box) {
  const QRect r = box.toAlignedRect().intersected(picture.rect());
  if (r.width() < 4 || r.height() < 4) return 0;
  const QRgb ground = picture.pixel(r.topLeft());
  const auto ink_x = [&](int y) {
    double sum = 0;
    int n = 0;
    // The glyph's own middle half across (a chevron spans 9 to 15 of its 24), not a word beside it.
    for (int x = r.left() + r.width() / 4; x <= r.right() - r.width() / 4; ++x) {
      const QRgb c = picture.pixel(x, y);
      if (std::abs(qGray(c) - qGray(ground)) > 40) {
        sum += x;
        ++n;
      }
    }
    return n > 0 ? std::optional<double>(sum / n) : std::nullopt;
  };
  std::optional<double> top;
  for (int y = r.top(); y < r.center().y() && !top; ++y) top = ink_x(y);
  const std::optional<double> middle = ink_x(r.center().y());
  if (!top || !middle || std::abs(*middle - *top) < 1) return 0;
  return *middle > *top ? 1 : -1;
}

// Every chevron (a glyph icon drawing "chevronForward" or "chevronBack") shown under `at` that
// points against the language in `picture` (forward is to the left in Arabic, back to the right),
// named by the nearest named item above it.
std::string backward_chevrons(QQuickItem* at, const QImage& picture, bool rtl) {
  std::string out;
  if (at == nullptr || !at->isVisible() || at->opacity() <= 0) return out;
  const QString glyph = at->property("glyph").toString();
  const bool forward = glyph == QStringLiteral("chevronForward");
  if ((forward || glyph == QStringLiteral("chevronBack")) && at->property("flipped").isValid()) {
    if (chevron_points(picture, in_window(at)) != (rtl == forward ? -1 : 1)) {
      QQuickItem* named = at;
      while (named != nullptr && (named->objectName().isEmpty() || named->objectName() == QStringLiteral("tactile")))
        named = named->parentItem();
      out += (named ? named->objectName().toStdString() : std::string("?")) + " ";
    }
  }
  for (QQuickItem* child : at->childItems()) out += backward_chevrons(child, picture, rtl);
  return out;
}

class TerminalAuditSell : public ::testing::TestWithParam<Audit> {};

TEST_P(TerminalAuditSell, EveryScreenReadsWholeAndAnswersInSight) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const Audit audit = GetParam();
  const bool phone = audit.size.width() < 600;
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  testing::PrinterSink printer;
  Terminal t(branch.home, branch.cloud->base_url(), audit.look->preferences);
  t.view().resize(audit.size);
  Walk walk(t, *audit.look, ("sell-" + std::to_string(audit.size.width())).c_str());

  // Sign-in: the set-up form, the PIN pad, a refused PIN.
  ASSERT_TRUE(t.wait(QStringLiteral("setup-form")));
  look_at(t, walk, "setup");
  ASSERT_TRUE(t.fill(QStringLiteral("setup-code"), QStringLiteral("12345678")));
  ASSERT_TRUE(t.tap(QStringLiteral("setup-activate")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad")));
  look_at(t, walk, "pin-pad");
  ASSERT_TRUE(t.enter_pin(QStringLiteral("9999")));
  ASSERT_TRUE(t.wait(QStringLiteral("teller-error")));
  look_at(t, walk, "pin-refused");
  ASSERT_TRUE(t.enter_pin(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));

  // The sell screen, its menu and categories.
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
  look_at(t, walk, "sell-empty");

  // The cappuccino's item sheet, the breakfast combo's sheet.
  ASSERT_TRUE(t.tap(kCappuccino));
  ASSERT_TRUE(t.wait(QStringLiteral("item-primary")));
  ASSERT_TRUE(t.tap(QStringLiteral("size-Small")));
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-size-Small")));
  ASSERT_TRUE(t.tap(QStringLiteral("option-%1-%2").arg(kMilks, kFullCream)));
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-addon-") + kFullCream));
  look_at(t, walk, "item-sheet", QStringLiteral("item-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("item-primary")));
  ASSERT_TRUE(t.gone(QStringLiteral("item-sheet")));
  ASSERT_TRUE(sell_idle(t));
  ASSERT_TRUE(tap_category(t, kBreakfast));
  ASSERT_TRUE(t.tap(kBreakfastCombo));
  ASSERT_TRUE(t.wait(QStringLiteral("combo-sheet")));
  look_at(t, walk, "combo-sheet", QStringLiteral("combo-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("combo-save")));
  ASSERT_TRUE(t.gone(QStringLiteral("combo-sheet")));
  ASSERT_TRUE(sell_idle(t));
  ASSERT_TRUE(tap_category(t, kHotDrinks));
  ASSERT_TRUE(add(t, kEspresso, 3));
  look_at(t, walk, "sell-cart");

  // On a phone the cart is a sheet over the menu.
  const QString cart = phone ? QStringLiteral("phone-cart") : QStringLiteral("cart-panel");
  if (phone) {
    ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-open")));
    ASSERT_TRUE(t.wait(cart));
    look_at(t, walk, "cart-sheet", cart);
  }
  // A line's tools.
  ASSERT_TRUE(t.tap(QStringLiteral("line-edit-") + kEspresso.mid(5)));
  const QString remove = t.wait_prefixed(QStringLiteral("line-remove-"));
  ASSERT_FALSE(remove.isEmpty());
  look_at(t, walk, "line-tools", cart);
  // The staff drink sheet, from the line's tools: the seed's pool offers the espresso.
  const QString key = remove.mid(QStringLiteral("line-remove-").size());
  ASSERT_TRUE(t.wait(QStringLiteral("staff-drink-") + key)) << "the espresso offered as a staff drink";
  ASSERT_TRUE(t.tap(QStringLiteral("staff-drink-") + key));
  ASSERT_TRUE(t.wait(QStringLiteral("staff-drink-sheet")));
  ASSERT_TRUE(t.wait(QStringLiteral("staff-drink-pool"))) << "the sheet reads the day's pool";
  look_at(t, walk, "staff-drink", QStringLiteral("staff-drink-sheet"));
  ASSERT_TRUE(close_by_escape(t, QStringLiteral("staff-drink-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("line-edit-") + kEspresso.mid(5)));
  ASSERT_TRUE(t.gone(remove));
  // The line's kitchen sheet (a finger held on the line) and its chit on paper.
  ASSERT_TRUE(hold(t, QStringLiteral("line-edit-") + kEspresso.mid(5), QStringLiteral("row-kitchen-sheet")));
  look_at(t, walk, "kitchen-sheet", QStringLiteral("row-kitchen-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("row-kitchen-preview")));
  ASSERT_TRUE(t.wait(QStringLiteral("chit-line-0")));
  look_at(t, walk, "chit-preview", QStringLiteral("chit-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("preview-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("chit-sheet")));
  if (t.find(QStringLiteral("row-kitchen-sheet")) != nullptr) {
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("row-kitchen-sheet")));
  }

  // The order's note.
  ASSERT_TRUE(t.tap(QStringLiteral("cart-tool-order-note")));
  ASSERT_TRUE(t.wait(QStringLiteral("note-editor")));
  look_at(t, walk, "note-editor", QStringLiteral("note-editor"));
  ASSERT_TRUE(close_by_escape(t, QStringLiteral("note-editor")));
  // The order's live name, from its chip in the held strip.
  ASSERT_TRUE(t.tap(QStringLiteral("held-rename-__current__")));
  ASSERT_TRUE(t.wait(QStringLiteral("live-rename")));
  look_at(t, walk, "live-name", QStringLiteral("live-rename"));
  ASSERT_TRUE(close_by_escape(t, QStringLiteral("live-rename")));

  // The charge sheet: its methods, cash with its tender, the tip, a bill discount, the customer
  // sheet.
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  // A dialog on a tablet, a large sheet's page on a phone.
  const QString charge = wait_any(t, {QStringLiteral("charge-sheet"), QStringLiteral("charge-sheet-page")});
  ASSERT_FALSE(charge.isEmpty());
  look_at(t, walk, "charge", charge);
  ASSERT_TRUE(t.tap(kCash));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-tendered")));
  look_at(t, walk, "charge-cash", charge);
  // "Exact" with the amount due: the amount whole in its tile, beside its word or under it.
  QQuickItem* exact = find_in(t.find(QStringLiteral("charge-exact")), QStringLiteral("preset-value"));
  ASSERT_NE(exact, nullptr);
  EXPECT_LE(exact->property("contentWidth").toReal(), exact->width() + 0.5)
      << "Exact's " << exact->property("text").toString().toStdString() << " drawn past its room";
  ASSERT_TRUE(t.tap(QStringLiteral("charge-tip")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-tip-amount")));
  look_at(t, walk, "charge-tip", charge);
  ASSERT_TRUE(t.tap(QStringLiteral("charge-tip-remove")));
  if (t.find(QStringLiteral("charge-discount")) != nullptr) {
    ASSERT_TRUE(t.tap(QStringLiteral("charge-discount")));
    const QString discount = wait_any(t, {QStringLiteral("bill-discount-sheet"), QStringLiteral("discount-sheet")});
    ASSERT_FALSE(discount.isEmpty()) << shown_names(t, "discount");
    look_at(t, walk, "discount", discount);
    ASSERT_TRUE(close_by_escape(t, discount));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("charge-customer")));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-sheet")));
  look_at(t, walk, "customer-sheet", QStringLiteral("customer-sheet"));
  ASSERT_TRUE(close_by_escape(t, QStringLiteral("customer-sheet")));

  // Split between methods, then back to one.
  ASSERT_TRUE(t.tap(QStringLiteral("charge-split")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-split-legs")));
  look_at(t, walk, "charge-split", charge);
  ASSERT_TRUE(t.tap(QStringLiteral("charge-single")));
  ASSERT_TRUE(t.gone(QStringLiteral("charge-split-legs")));

  // By card: the done card, the receipt's preview.
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-headline")));
  look_at(t, walk, "done", QStringLiteral("done-card"));
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  // The person sheet and Settings.
  const QString person = phone ? QStringLiteral("top-person") : QStringLiteral("rail-person");
  ASSERT_TRUE(t.tap(person));
  ASSERT_TRUE(t.wait(QStringLiteral("person-sheet")));
  look_at(t, walk, "person", QStringLiteral("person-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  look_at(t, walk, "settings", QStringLiteral("screen-settings"));

  // The printer sheet: its test print's answer stands where the person sees it.
  ASSERT_TRUE(t.tap(QStringLiteral("row-printer")));
  ASSERT_TRUE(t.wait(QStringLiteral("printer-sheet")));
  ASSERT_TRUE(t.fill(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1:%1").arg(printer.port())));
  QTest::keyClick(&t.view(), Qt::Key_Return);
  ASSERT_TRUE(t.tap(QStringLiteral("printer-test")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("printer-status"),
                           [](QQuickItem* s) { return s->property("state").toString() == QStringLiteral("printed"); }));
  look_at(t, walk, "printer-printed", QStringLiteral("printer-sheet"));
  EXPECT_TRUE(in_sight(t.find(QStringLiteral("printer-status")), audit.size)) << "the test print's answer in sight";
  ASSERT_TRUE(t.tap(QStringLiteral("sheet-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("printer-sheet")));

  // The sync page, from the settings' sync section.
  ASSERT_TRUE(t.wait(QStringLiteral("settings-sync-see-all")));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("settings-sync-see-all")));
  ASSERT_TRUE(t.tap(QStringLiteral("settings-sync-see-all")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-sync")));
  look_at(t, walk, "sync", QStringLiteral("screen-sync"));
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-sync")));

  for (const char* sheet : {"device-sheet", "diagnostics-sheet", "legal-sheet"}) {
    const QString name = QString::fromLatin1(sheet);
    // On a phone the row may rest under the tab bar: scrolled to the middle first, as a person would.
    ASSERT_TRUE(t.wait(QStringLiteral("row-") + name.chopped(6)));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("row-") + name.chopped(6)));
    ASSERT_TRUE(t.tap(QStringLiteral("row-") + name.chopped(6)));
    ASSERT_TRUE(t.wait(name));
    look_at(t, walk, sheet, name);
    ASSERT_TRUE(close_by_escape(t, name));
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// The rest of a day's screens, walked at each size in each language: Karim the manager's
// settings, metrics and the sign-out's confirmation; the kitchen account's screen; Mona's item
// with its extras page, her held orders with their list, rename and table choice; the charge's
// staff discount with Karim's approval, the loyalty scan, a member's card, her points from the done
// card; a sale's receipt in Orders.
class TerminalAuditSellMore : public TerminalAuditSell {};

TEST_P(TerminalAuditSellMore, TheRestReadsWhole) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const Audit audit = GetParam();
  const bool phone = audit.size.width() < 600;
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), audit.look->preferences);
  t.view().resize(audit.size);
  Walk walk(t, *audit.look, ("sell-more-" + std::to_string(audit.size.width())).c_str());
  const QString person = phone ? QStringLiteral("top-person") : QStringLiteral("rail-person");

  // Karim: his settings and the metrics, then Settings' sign out and its confirmation.
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("5678")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));
  (void)t.settled();
  if (t.find(person) != nullptr) {
    ASSERT_TRUE(t.tap(person));
  } else {
    ASSERT_TRUE(open_tab(t, QStringLiteral("settings")));
  }
  const QString opened = wait_any(t, {QStringLiteral("person-sheet"), QStringLiteral("screen-me"), QStringLiteral("screen-settings")});
  ASSERT_FALSE(opened.isEmpty()) << shown_names(t, "");
  if (opened == QStringLiteral("screen-me")) look_at(t, walk, "me", opened);
  if (opened == QStringLiteral("person-sheet")) {
    ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  }
  const QString settings = opened == QStringLiteral("screen-me") ? opened : QStringLiteral("screen-settings");
  look_at(t, walk, "manager-settings", settings);
  ASSERT_TRUE(t.wait(QStringLiteral("row-metrics")));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("row-metrics")));
  ASSERT_TRUE(t.tap(QStringLiteral("row-metrics")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-metrics")));
  (void)wait_for([&] { return t.find(QStringLiteral("metrics-refreshing")) == nullptr; });
  look_at(t, walk, "metrics", QStringLiteral("screen-metrics"));
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-metrics")));
  ASSERT_TRUE(t.wait(QStringLiteral("sign-out")));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("sign-out")));
  ASSERT_TRUE(t.tap(QStringLiteral("sign-out")));
  ASSERT_TRUE(t.wait(QStringLiteral("modal-primary")));
  look_at(t, walk, "sign-out-confirm");
  ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad")));

  // The kitchen account's PIN: its one screen, which only signs out.
  ASSERT_TRUE(t.enter_pin(QStringLiteral("1357")));
  ASSERT_TRUE(t.wait(QStringLiteral("kitchen-account-screen")));
  look_at(t, walk, "kitchen-account", QStringLiteral("kitchen-account-screen"));
  ASSERT_TRUE(t.tap(QStringLiteral("kitchen-sign-out")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad")));

  // Mona: the latte's item sheet.
  ASSERT_TRUE(t.enter_pin(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
  ASSERT_TRUE(t.tap(kLatte));
  ASSERT_TRUE(t.wait(QStringLiteral("item-primary")));
  ASSERT_TRUE(t.tap(QStringLiteral("size-Medium")));
  ASSERT_TRUE(t.tap(QStringLiteral("option-a63e91ae-c331-5ee8-81a5-2df3a59130a9-") + kFullCream));
  ASSERT_TRUE(t.wait(QStringLiteral("item-summary-addon-") + kFullCream));
  (void)t.settled();
  look_at(t, walk, "latte-sheet", QStringLiteral("item-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("item-primary")));
  ASSERT_TRUE(t.gone(QStringLiteral("item-sheet")));
  ASSERT_TRUE(sell_idle(t));

  // Two orders held, a third in the cart.
  const QString cart = phone ? QStringLiteral("phone-cart") : QStringLiteral("cart-panel");
  const auto park = [&] {
    if (phone) {
      ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-open")));
      ASSERT_TRUE(t.wait(cart));
    }
    ASSERT_TRUE(t.tap(QStringLiteral("cart-park")));
    ASSERT_TRUE(sell_idle(t));
    if (phone && t.find(cart) != nullptr) {
      ASSERT_TRUE(close_by_escape(t, cart));
    }
  };
  ASSERT_NO_FATAL_FAILURE(park());
  ASSERT_TRUE(add(t, kEspresso, 1));
  ASSERT_NO_FATAL_FAILURE(park());
  ASSERT_TRUE(add(t, kEspresso, 1));
  if (phone) {
    ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-open")));
    ASSERT_TRUE(t.wait(cart));
  }
  look_at(t, walk, "held-orders", cart);
  // Where the cart folds them, their list, a held order's rename and its table's choice; else the
  // cart's own name and its table's choice.
  if (t.find(QStringLiteral("cart-parked-fold")) != nullptr) {
    ASSERT_TRUE(t.tap(QStringLiteral("cart-parked-fold")));
    ASSERT_TRUE(t.wait(QStringLiteral("parked-list")));
    look_at(t, walk, "parked-list", QStringLiteral("parked-list"));
    // A held order's pencil (the cart's own is the live name's).
    QQuickItem* rename = nullptr;
    const std::function<void(QQuickItem*)> seek = [&](QQuickItem* at) {
      if (at == nullptr || !at->isVisible()) return;
      if (at->objectName().startsWith(QStringLiteral("parked-rename-")) &&
          !at->objectName().endsWith(QStringLiteral("__current__")))
        rename = at;
      for (QQuickItem* child : at->childItems()) seek(child);
    };
    (void)wait_for([&] {
      seek(t.find(QStringLiteral("parked-list")));
      return rename != nullptr;
    });
    ASSERT_NE(rename, nullptr) << shown_names(t, "parked-");
    ASSERT_TRUE(t.tap(rename->objectName()));
    ASSERT_TRUE(t.wait(QStringLiteral("held-rename")));
    look_at(t, walk, "held-rename", QStringLiteral("held-rename"));
    ASSERT_TRUE(t.tap(QStringLiteral("held-rename-table")));
  } else {
    ASSERT_TRUE(t.tap(QStringLiteral("held-rename-__current__")));
    ASSERT_TRUE(t.wait(QStringLiteral("live-rename")));
    ASSERT_TRUE(t.tap(QStringLiteral("live-rename-table")));
  }
  const QString choice = wait_any(t, {QStringLiteral("table-choice"), QStringLiteral("table-picker")});
  ASSERT_FALSE(choice.isEmpty()) << shown_names(t, "");
  look_at(t, walk, "table-choice", choice);
  ASSERT_TRUE(close_by_escape(t, choice));
  for (const char* sheet : {"held-rename", "live-rename"}) {
    if (t.find(QString::fromLatin1(sheet)) != nullptr) {
      ASSERT_TRUE(close_by_escape(t, QString::fromLatin1(sheet)));
    }
  }

  // The charge: the staff discount asks Karim's approval.
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  const QString charge = wait_any(t, {QStringLiteral("charge-sheet"), QStringLiteral("charge-sheet-page")});
  ASSERT_FALSE(charge.isEmpty());
  ASSERT_TRUE(t.tap(QStringLiteral("charge-discount")));
  const QString discount = wait_any(t, {QStringLiteral("bill-discount-sheet"), QStringLiteral("discount-sheet")});
  ASSERT_FALSE(discount.isEmpty());
  const QString staff10 = QStringLiteral("9f221046-05f8-59be-9b8b-7c5c57b33372");
  if (discount == QStringLiteral("discount-sheet")) {
    ASSERT_TRUE(t.tap(QStringLiteral("discount-preset-") + staff10));
  } else {
    ASSERT_TRUE(t.tap(QStringLiteral("bill-discount-") + staff10));
  }
  ASSERT_TRUE(t.wait(QStringLiteral("manager-pin")));
  look_at(t, walk, "approval", QStringLiteral("manager-pin-sheet"));
  ASSERT_TRUE(t.fill(QStringLiteral("manager-pin"), QStringLiteral("5678")));
  ASSERT_TRUE(t.tap(QStringLiteral("manager-pin-approve")));
  ASSERT_TRUE(t.gone(QStringLiteral("manager-pin-sheet")));
  ASSERT_TRUE(t.gone(discount)) << "the approved preset applied";
  // The loyalty card's scan, where the charge offers it.
  if (t.find(QStringLiteral("charge-loyalty")) != nullptr) {
    ASSERT_TRUE(t.tap(QStringLiteral("charge-loyalty")));
    ASSERT_TRUE(t.wait(QStringLiteral("loyalty-scan-sheet")));
    look_at(t, walk, "loyalty-scan", QStringLiteral("loyalty-scan-sheet"));
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("loyalty-scan-sheet")));
  }
  // A member's card from the customer sheet, then she is chosen.
  ASSERT_TRUE(t.tap(QStringLiteral("charge-customer")));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-search")));
  t.type(QStringLiteral("Laila"));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-card-0")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-card-0")));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-card-no-addresses")));
  look_at(t, walk, "customer-card", QStringLiteral("customer-card"));
  ASSERT_TRUE(close_by_escape(t, QStringLiteral("customer-card")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-tile-0")));
  ASSERT_TRUE(t.gone(QStringLiteral("customer-sheet")));
  look_at(t, walk, "charge-approved", charge);
  // The rows' and the links' chevrons point forward, to the left in Arabic.
  EXPECT_EQ(backward_chevrons(t.find(charge), t.settled(), audit.look == &kArabicDark), "");

  // By card; her points from the done card.
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }));
  ASSERT_TRUE(t.tap(QStringLiteral("done-add-points")));
  ASSERT_TRUE(t.wait(QStringLiteral("loyalty-award-result")));
  look_at(t, walk, "loyalty-award", QStringLiteral("loyalty-award-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-award-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("loyalty-award-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  // The sale's receipt from its panel in Orders.
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(row.isEmpty());
  ASSERT_TRUE(t.tap(row));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-preview")));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("sale-preview")));
  ASSERT_TRUE(t.tap(QStringLiteral("sale-preview")));
  ASSERT_TRUE(t.wait(QStringLiteral("receipt-sheet")));
  (void)t.settled();
  look_at(t, walk, "receipt", QStringLiteral("receipt-sheet"));
  ASSERT_TRUE(t.tap(QStringLiteral("preview-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("receipt-sheet")));

  // On a tablet, the fast sell layout chosen in Settings: the latte's sheet opens beside the menu,
  // its extras a row of their own whose page lists them.
  if (!phone) {
    ASSERT_TRUE(t.tap(person));
    ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
    ASSERT_TRUE(t.wait(QStringLiteral("sell-layout-fast")));
    ASSERT_TRUE(t.tap(QStringLiteral("sell-layout-fast")));
    ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
    ASSERT_TRUE(t.tap(QStringLiteral("category-box-") + kHotDrinks.mid(9)));
    ASSERT_TRUE(t.tap(kLatte));
    ASSERT_TRUE(t.wait(QStringLiteral("item-primary")));
    const QString extras = t.wait_prefixed(QStringLiteral("extras-step-"));
    ASSERT_FALSE(extras.isEmpty()) << shown_names(t, "item-");
    (void)Terminal::scroll_into_view(t.find(extras));
    ASSERT_TRUE(t.tap(extras));
    ASSERT_TRUE(t.wait(QStringLiteral("extras-page")));
    look_at(t, walk, "extras-page", QStringLiteral("extras-page"));
    // The panel's "Back to menu" and the page's own back point back, to the right in Arabic.
    EXPECT_EQ(backward_chevrons(t.find(QStringLiteral("screen-sell")), t.settled(), audit.look == &kArabicDark), "");
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// On a phone, a walk-in cart of a water and an espresso in its sheet: the espresso taken out with
// its bin, then the removal toast's "Undo" tapped puts it back each time, a press and release at
// one instant as well as a person's tap, on the word or a little above or below it in the pill;
// a press on the toast's words undoes nothing and reaches nothing beneath.
class TerminalAuditSellPhone : public ::testing::TestWithParam<const Look*> {};

TEST_P(TerminalAuditSellPhone, AToastsUndoOverTheCartSheetTakesEveryTap) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const Look& look = *GetParam();
  const bool arabic = &look == &kArabicDark;
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), look.preferences);
  t.view().resize(390, 844);
  Walk walk(t, look, "sell-undo");
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(tap_category(t, QStringLiteral("category-29edc46d-69e2-5f90-b0e4-bbb8a15cbc2f")));
  ASSERT_TRUE(add(t, QStringLiteral("tile-0d3b8ad0-97ce-5ed8-a266-c53a4937f547"), 1));
  ASSERT_TRUE(tap_category(t, kHotDrinks));
  ASSERT_TRUE(add(t, kEspresso, 2));
  ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-open")));
  ASSERT_TRUE(t.wait(QStringLiteral("phone-cart")));
  const QString espresso = QStringLiteral("line-edit-") + kEspresso.mid(5);
  // The espresso taken out with its bin; the removal toast's pill once in its place (its slide-in
  // done).
  QQuickItem* pill = nullptr;
  const auto remove_espresso = [&] {
    // The line selected shows its tools; put back, it comes back as it was, selected.
    if (find_in(t.view().contentItem(), QStringLiteral("line-remove-"), true) == nullptr) {
      ASSERT_TRUE(t.tap(espresso));
    }
    const QString remove = t.wait_prefixed(QStringLiteral("line-remove-"));
    ASSERT_FALSE(remove.isEmpty());
    ASSERT_TRUE(t.tap(remove));
    ASSERT_TRUE(t.gone(espresso));
    ASSERT_TRUE(t.wait(QStringLiteral("toast-action")));
    QQuickItem* host = t.find(QStringLiteral("app-toast-host"));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(wait_for([&] { return host->property("curved").toReal() >= 1.0; }));
    pill = host->property("pill").value<QQuickItem*>();
    ASSERT_NE(pill, nullptr);
  };
  const auto press = [&](QPoint at, int hold_ms) {
    QTest::mousePress(&t.view(), Qt::LeftButton, {}, at);
    if (hold_ms > 0) QTest::qWait(hold_ms);
    QTest::mouseRelease(&t.view(), Qt::LeftButton, {}, at);
  };
  // Where on "Undo" the finger lands: its middle, or a little above or below the word in the pill
  // (3 px inside the pill's top and bottom edges); at once, or held as a person's tap is.
  enum class Spot { middle, above, below };
  struct Press {
    Spot spot;
    int hold_ms;
  };
  for (const Press p : {Press{Spot::middle, 0}, Press{Spot::above, 0}, Press{Spot::below, 0}, Press{Spot::middle, 90},
                        Press{Spot::above, 90}, Press{Spot::middle, 0}}) {
    SCOPED_TRACE(::testing::Message() << int(p.spot) << " " << p.hold_ms);
    ASSERT_NO_FATAL_FAILURE(remove_espresso());
    QQuickItem* undo = t.find(QStringLiteral("toast-action"));
    const QRectF word = in_window(undo);
    const QRectF box = in_window(pill);
    const qreal y = p.spot == Spot::middle ? word.center().y() : p.spot == Spot::above ? box.top() + 3 : box.bottom() - 3;
    if (p.spot == Spot::middle && p.hold_ms == 0) walk.shot("undo-toast");
    press(QPointF(word.center().x(), y).toPoint(), p.hold_ms);
    EXPECT_TRUE(t.wait(espresso)) << "the espresso back in the cart";
    EXPECT_TRUE(t.wait_until(QStringLiteral("sell-bar"), [](QQuickItem* bar) { return bar->property("count").toInt() == 2; }))
        << t.property_of(QStringLiteral("sell-bar"), "count").toInt();
    ASSERT_TRUE(t.gone(QStringLiteral("toast-action")));
    ASSERT_TRUE(sell_idle(t));
  }
  // A press on the toast's words (at the pill's start) is no Undo, and nothing beneath the pill
  // takes it.
  ASSERT_NO_FATAL_FAILURE(remove_espresso());
  const QRectF box = in_window(pill);
  press(QPointF(arabic ? box.right() - 24 : box.left() + 24, box.center().y()).toPoint(), 0);
  (void)t.settled();
  EXPECT_NE(t.find(QStringLiteral("toast-action")), nullptr) << "the toast still stands";
  EXPECT_EQ(t.find(espresso), nullptr) << "the espresso still out";
  EXPECT_EQ(t.property_of(QStringLiteral("sell-bar"), "count").toInt(), 1);
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// The first overlays of a program just started, as its staff meet them with the motion it starts
// with: a landscape tablet in English, a phone in Arabic. The first removal toast's "Undo" and the
// first done card's "Add points" (the sale's member attached) each pressed once, press and
// release at one instant, once they stand still: each does its act, and nothing drawn beneath them
// (a tile, a cart line) takes the press. The charge sheet's chevrons point the reading way.
class TerminalFirstTaps : public ::testing::TestWithParam<const Look*> {};

TEST_P(TerminalFirstTaps, TheFirstToastAndDoneCardTakeAnInstantPress) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const bool arabic = GetParam() == &kArabicDark;
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), arabic ? QByteArray("velto.locale=ar\nvelto.theme=dark\n") : QByteArray());
  const bool phone = arabic;
  t.view().resize(phone ? QSize(390, 844) : QSize(1280, 800));
  // Its pictures (none unless VELTO_WALKTHROUGH_DIR is set): where it stopped, when it fails.
  Walk walk(t, *GetParam(), "first-taps");
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  const std::string store = store_file(branch.home);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !query(store, "SELECT id FROM sync_rows WHERE type = 'customer'").empty(); }, kWaitMs))
      << "the pull brings the branch's customers";
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  const QString water = QStringLiteral("tile-0d3b8ad0-97ce-5ed8-a266-c53a4937f547");
  if (phone) {
    ASSERT_TRUE(tap_category(t, QStringLiteral("category-29edc46d-69e2-5f90-b0e4-bbb8a15cbc2f")));
  }
  ASSERT_TRUE(add(t, water, 1));
  if (phone) {
    ASSERT_TRUE(tap_category(t, kHotDrinks));
  }
  ASSERT_TRUE(add(t, kEspresso, 2));
  // What the cart counts, on a phone its bar's.
  const auto counted = [&] {
    return phone ? t.property_of(QStringLiteral("sell-bar"), "count").toInt()
                 : t.property_of(QStringLiteral("cart-count"), "text").toString().toInt();
  };
  if (phone) {
    ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-open")));
    ASSERT_TRUE(t.wait(QStringLiteral("phone-cart")));
  }
  // A press and its release stamped with one time, at the middle of the shown item once it stands
  // still, as a quick finger or a mouse's click gives them.
  const auto instant = [&](const QString& name) {
    // Where the item stands once it has not moved for 150 ms (the driver's own look waits out a
    // toast over the item; here the item is the toast's).
    std::optional<QPoint> at;
    QElapsedTimer still;
    if (!wait_for([&] {
          QQuickItem* item = t.find(name);
          if (item == nullptr || !item->isEnabled()) return false;
          const QPoint now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
          if (!at || *at != now) {
            at = now;
            still.start();
          }
          return still.elapsed() >= 150;
        }))
      return false;
    static int stamp = 700000000;
    stamp += 5000;
    const QPointF local(*at);
    const QPointF global = t.view().mapToGlobal(local);
    qt_handleMouseEvent(&t.view(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, stamp);
    qt_handleMouseEvent(&t.view(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, stamp);
    return true;
  };

  {
    SCOPED_TRACE("the first removal toast's Undo");
    const QString espresso = QStringLiteral("line-edit-") + kEspresso.mid(5);
    ASSERT_TRUE(t.tap(espresso));
    const QString remove = t.wait_prefixed(QStringLiteral("line-remove-"));
    ASSERT_FALSE(remove.isEmpty());
    ASSERT_TRUE(t.tap(remove));
    ASSERT_TRUE(t.gone(espresso));
    QQuickItem* host = t.find(QStringLiteral("app-toast-host"));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(wait_for([&] { return host->property("curved").toReal() >= 1.0; }));
    ASSERT_TRUE(instant(QStringLiteral("toast-action-area")));
    EXPECT_TRUE(t.wait(espresso)) << "the espresso back in the cart";
    EXPECT_TRUE(wait_for([&] { return counted() == 2; })) << "the cart counts " << counted() << ", not 2";
    ASSERT_TRUE(t.gone(QStringLiteral("toast-action")));
    ASSERT_TRUE(sell_idle(t));
    EXPECT_EQ(counted(), 2) << "something beneath the toast took the press";
  }
  {
    SCOPED_TRACE("the first done card's Add points");
    ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
    const QString charge = wait_any(t, {QStringLiteral("charge-sheet"), QStringLiteral("charge-sheet-page")});
    ASSERT_FALSE(charge.isEmpty());
    // The sheet's chevrons point the way its language reads.
    EXPECT_EQ(backward_chevrons(t.find(charge), t.settled(), arabic), "");
    ASSERT_TRUE(t.tap(QStringLiteral("charge-customer")));
    ASSERT_TRUE(t.fill(QStringLiteral("customer-search"), QStringLiteral("Laila")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("customer-tile-0"),
                             [](QQuickItem* tile) { return tile->property("name").toString() == QStringLiteral("Laila Hassan"); }));
    ASSERT_TRUE(t.tap(QStringLiteral("customer-tile-0")));
    ASSERT_TRUE(t.gone(QStringLiteral("customer-sheet")));
    EXPECT_EQ(backward_chevrons(t.find(charge), t.settled(), arabic), "") << "with the customer";
    ASSERT_TRUE(t.tap(kCard));
    ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
    ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
    ASSERT_TRUE(instant(QStringLiteral("done-add-points")));
    EXPECT_TRUE(t.wait(QStringLiteral("loyalty-award-result"))) << "no points added";
    EXPECT_EQ(t.find(QStringLiteral("item-sheet")), nullptr) << "a tile beneath the card opened its sheet";
    EXPECT_EQ(counted(), 0) << "a tile beneath the card added to the next cart";
    ASSERT_TRUE(t.tap(QStringLiteral("loyalty-award-done")));
    ASSERT_TRUE(t.gone(QStringLiteral("loyalty-award-sheet")));
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalFirstTaps, ::testing::Values(&kEnglishLight, &kArabicDark),
                         [](const ::testing::TestParamInfo<const Look*>& info) {
                           return std::string(info.param == &kEnglishLight ? "en_1280" : "ar_390");
                         });

INSTANTIATE_TEST_SUITE_P(Looks, TerminalAuditSellPhone, ::testing::Values(&kEnglishLight, &kArabicDark),
                         [](const ::testing::TestParamInfo<const Look*>& info) {
                           return std::string(info.param == &kEnglishLight ? "en" : "ar");
                         });

INSTANTIATE_TEST_SUITE_P(Audits, TerminalAuditSellMore, ::testing::ValuesIn(audit::kAudits), audit::name_of);

INSTANTIATE_TEST_SUITE_P(Audits, TerminalAuditSell, ::testing::ValuesIn(audit::kAudits), audit::name_of);

}  // namespace
}  // namespace velto::devcloud::audit_sell
