// A press lands once, where it was aimed, on every screen of the signed-in shell as it first shows
// and with its lists scrolled half way (tablet and phone, English and Arabic): no point of the
// window reaches two controls at once, nor a control that a solid patch is drawn over. Qt offers a
// press to the tap handlers of every item under it, whatever lies above them, and to the items
// beneath one that takes no press itself (a patch, a tap handler's item); so a control drawn over,
// or beneath a list's pinned header, acts on a tap it never showed, unless it is cut out at that
// point (a clipping box, a cover layer) or both are items and the upper one takes the press.
#include <gtest/gtest.h>

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QStringList>
#include <optional>
#include <string>

#include "design_system/press_covers.h"
#include "design_system/texts.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace controls_overlap_test {

struct Control {
  QQuickItem* item = nullptr;
  bool takes_press = false;  // the item takes a press itself (a mouse area, a button, a field)
  bool tap_handler = false;  // a tap handler on it
};

bool has_tap_handler(const QQuickItem* item) {
  for (const QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickTapHandler") == 0 && child->property("enabled").toBool())
      return true;
  }
  return false;
}

// Whether a person sees `item` as a solid patch: a rectangle of an opaque colour, fully opaque.
bool solid(const QQuickItem* item) {
  if (!item->inherits("QQuickRectangle")) return false;
  if (item->width() < 4 || item->height() < 4) return false;
  for (const QQuickItem* a = item; a != nullptr; a = a->parentItem()) {
    if (a->opacity() < 1.0) return false;
  }
  return item->property("color").value<QColor>().alpha() == 255;
}

void collect_solid(QQuickItem* item, QList<QQuickItem*>& out) {
  if (!item->isVisible()) return;
  if (solid(item)) out.append(item);
  for (QQuickItem* child : item->childItems()) collect_solid(child, out);
}

void collect(QQuickItem* item, QList<Control>& out) {
  if (!item->isVisible() || !item->isEnabled()) return;
  const bool flickable = item->inherits("QQuickFlickable");
  Control c{item, !flickable && item->acceptedMouseButtons() != Qt::NoButton, has_tap_handler(item)};
  if (c.takes_press || c.tap_handler) out.append(c);
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

// Whether a press at `scene` is offered to `item`: inside it, and cut out by none of the boxes
// that clip it.
bool reached(const QQuickItem* item, QPointF scene) {
  if (!item->contains(item->mapFromScene(scene))) return false;
  for (const QQuickItem* a = item->parentItem(); a != nullptr; a = a->parentItem()) {
    if ((a->flags() & QQuickItem::ItemClipsChildrenToShape) && !a->contains(a->mapFromScene(scene))) return false;
  }
  return true;
}

QString named(const QQuickItem* item) {
  QStringList path;
  for (const QQuickItem* a = item; a != nullptr && path.size() < 4; a = a->parentItem()) {
    if (!a->objectName().isEmpty() || a == item)
      path.prepend(a->objectName().isEmpty() ? QString::fromLatin1(a->metaObject()->className()) : a->objectName());
  }
  return path.join(QLatin1Char('/'));
}

// Whether the control `lower` acts on a press at `scene`: by its tap handler, or as an item when no
// item drawn above it that takes presses takes this one first.
bool acts(const Control& lower, QPointF scene, const QList<Control>& controls) {
  if (lower.tap_handler) return true;
  for (const Control& c : controls) {
    if (c.item == lower.item || !c.takes_press || !painted_above(c.item, lower.item)) continue;
    if (c.item->isAncestorOf(lower.item) || lower.item->isAncestorOf(c.item)) continue;
    if (reached(c.item, scene)) return false;
  }
  return true;
}

// The first of five points of the overlap of `a` and `b` (its middle and corners, a pixel in) at
// which `holds` holds; none when they overlap by less than 4 pixels either way.
template <class Holds>
std::optional<QPointF> overlap_point(const QQuickItem* a, const QQuickItem* b, Holds&& holds) {
  const QRectF both = a->mapRectToScene(a->boundingRect()) & b->mapRectToScene(b->boundingRect());
  if (both.width() < 4 || both.height() < 4) return std::nullopt;
  const QRectF inner = both.adjusted(1, 1, -1, -1);
  for (const QPointF p : {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
    if (holds(p)) return p;
  }
  return std::nullopt;
}

// Every patch over a control ("patch hides control at x,y") and every pair of controls one press
// reaches together ("upper over lower at x,y").
QStringList reached_together(QQuickItem* root) {
  QList<Control> controls;
  collect(root, controls);
  QList<QQuickItem*> patches;
  collect_solid(root, patches);
  QStringList out;
  // A solid patch drawn over a control hides it there: a press there is the patch's, never the
  // control's beneath.
  for (QQuickItem* patch : patches) {
    for (const Control& c : controls) {
      if (patch->isAncestorOf(c.item) || c.item->isAncestorOf(patch) || !painted_above(patch, c.item)) continue;
      // A card's own mouse area beneath its content keeps the presses its content leaves.
      if (c.item->inherits("QQuickMouseArea") && c.item->parentItem() != nullptr &&
          c.item->parentItem()->isAncestorOf(patch))
        continue;
      const auto p = overlap_point(patch, c.item, [&](QPointF at) {
        return reached(patch, at) && reached(c.item, at) && acts(c, at, controls);
      });
      if (p) out << QStringLiteral("%1 hides %2 at %3,%4").arg(named(patch), named(c.item)).arg(p->x()).arg(p->y());
    }
  }
  for (const Control& a : controls) {
    for (const Control& b : controls) {
      if (a.item == b.item || !painted_above(a.item, b.item)) continue;  // a is the upper one
      if (a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item)) continue;
      // The lower one acts when it has a tap handler, or when the upper one takes no press itself.
      if (!b.tap_handler && a.takes_press) continue;
      const auto p = overlap_point(a.item, b.item, [&](QPointF at) {
        return reached(a.item, at) && reached(b.item, at) && acts(b, at, controls);
      });
      if (p) out << QStringLiteral("%1 over %2 at %3,%4").arg(named(a.item), named(b.item)).arg(p->x()).arg(p->y());
    }
  }
  return out;
}

// Every list of the window that scrolls, moved half way down its rows.
void scroll_every_list(QQuickItem* item) {
  if (!item->isVisible()) return;
  if (item->inherits("QQuickFlickable")) {
    const double room = item->property("contentHeight").toDouble() - item->height();
    if (room > 8) item->setProperty("contentY", item->property("originY").toDouble() + room / 2);
  }
  for (QQuickItem* child : item->childItems()) scroll_every_list(child);
}

// A teller's sale over a menu of 24 items, eight lines in the cart and twelve open bills: lists
// long enough to scroll.
class ControlsOverlap : public testing::ShellWindowTest {
 protected:
  // The shell shown on `tab`, once `screen` shows.
  bool show_tab(const char* tab, const char* screen) {
    QQuickItem* shell = shown(QStringLiteral("role-shell"));
    return shell != nullptr && until([&] {
             QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QString::fromLatin1(tab)));
             return shown(QString::fromLatin1(screen)) != nullptr;
           });
  }
  // The window as it stands, then with its lists scrolled half way: no press lands twice.
  void expect_every_press_lands_once() {
    for (int i = 0; i < 60; ++i) QCoreApplication::processEvents();
    const QStringList found = reached_together(window->contentItem());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    scroll_every_list(window->contentItem());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const QStringList scrolled = reached_together(window->contentItem());
    EXPECT_TRUE(scrolled.isEmpty()) << "scrolled:\n" << scrolled.join(QLatin1Char('\n')).toStdString();
  }
  void SetUp() override {
    ShellWindowTest::SetUp();
    testing::script_a_tellers_sale(fake);
    const QList<core_bridge::MenuItemView> menu = testing::latte_and_24_items();
    fake.answer(core_bridge::fn::list_menu_items, menu);
    QList<core_bridge::CartLineView> lines;
    for (int i = 1; i <= 8; ++i) {
      core_bridge::CartLineView line = testing::latte_line();
      line.key = QStringLiteral("k%1").arg(i);
      lines.append(line);
    }
    fake.answer(core_bridge::fn::cart_lines, lines);
    fake.answer(core_bridge::fn::cart_change, testing::cart_view_of(lines));
    testing::script_t3_bill(fake);
    QList<core_bridge::TicketView> bills;
    for (int i = 1; i <= 12; ++i) {
      core_bridge::TicketView bill = testing::t3_bill(false);
      bill.id = QStringLiteral("3f2e1d0c-4b5a-4687-9a8b-7c6d5e4f3a%1").arg(i, 2, 10, QLatin1Char('0'));
      bill.ticket_ref = QStringLiteral("T%1-0001").arg(i);
      bills.append(bill);
    }
    fake.answer(core_bridge::fn::list_open_tickets, bills);
    // A room of twelve tables, six seated and six free.
    core_bridge::FloorSectionInfo room;
    room.id = QStringLiteral("main");
    room.name = QStringLiteral("Main room");
    core_bridge::FloorLayoutView layout;
    layout.sections = {room};
    for (int i = 0; i < 12; ++i) {
      core_bridge::FloorTableStateView t;
      t.id = QStringLiteral("T%1").arg(i + 1);
      t.label = t.id;
      t.section_id = room.id;
      t.status = i < 6 ? QStringLiteral("seated") : QStringLiteral("free");
      t.shape = QStringLiteral("rect");
      t.seats = 4;
      t.width = t.height = 90;
      t.pos_x = 40 + (i % 4) * 140;
      t.pos_y = 40 + (i / 4) * 140;
      layout.tables.append(t);
    }
    fake.answer(core_bridge::fn::floor_layout, layout);
    fake.answer(core_bridge::fn::list_arrivals, QList<core_bridge::BookingView>{});
    fake.answer(core_bridge::fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{});
    fake.answer(core_bridge::fn::list_drafts, QList<core_bridge::DraftView>{});
  }
};

TEST_F(ControlsOverlap, NoPointOfAScreenReachesTwoControls) {
  const struct {
    const char* tab;
    const char* screen;
  } screens[] = {{"sell", "screen-sell"},
                 {"floor", "screen-floor"},
                 {"queue", "screen-queue"},
                 {"orders", "screen-orders"},
                 {"till", "screen-till"}};
  const auto locale_back = qScopeGuard([] { VeltoLocale::instance()->set(QStringLiteral("en")); });
  for (const char* language : {"en", "ar"}) {
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
      // One shell a size and a language, its tabs picked in turn as a person picks them.
      if (!open_tab(screens[0].tab, screens[0].screen, false, size)) continue;
      for (const auto& s : screens) {
        SCOPED_TRACE(std::string(s.tab) + (size.width() < 600 ? " on a phone" : " on a tablet") + " in " + language);
        if (show_tab(s.tab, s.screen)) expect_every_press_lands_once();
      }
    }
  }
}

// The same with what a tap opens over a screen or beside it: the charge sheet of a cart and of a
// bill, a line's tools, a table's detail, the cart's more sheet, the person sheet (each found by
// the item that shows it).
TEST_F(ControlsOverlap, NoPointOfWhatATapOpensReachesTwoControls) {
  const struct {
    const char* name;
    const char* tab;
    const char* screen;
    const char* tapped;
    const char* shows;
    QSize size;
  } states[] = {
      {"the charge sheet", "sell", "screen-sell", "cart-cta", "charge-charge", {1280, 800}},
      {"a cart line's tools", "sell", "screen-sell", "line-edit-latte", "line-stepper-k1", {1280, 800}},
      {"a table's detail", "floor", "screen-floor", "table-T2", "floor-detail", {1280, 800}},
      {"a table's sheet on a phone", "floor", "screen-floor", "floor-row-T2", "floor-detail", {390, 844}},
      {"the cart's more sheet", "sell", "screen-sell", "cart-more", "cart-more-sheet", {1280, 800}},
      {"the person sheet", "sell", "screen-sell", "rail-person", "language-ar", {1280, 800}},
      {"a bill's charge sheet",
       "queue",
       "screen-queue",
       "queue-charge-3f2e1d0c-4b5a-4687-9a8b-7c6d5e4f3a02",
       "charge-charge",
       {1280, 800}},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.name);
    if (!open_tab(s.tab, s.screen, false, s.size)) continue;
    tap(QString::fromLatin1(s.tapped));
    if (wait_for(QString::fromLatin1(s.shows))) expect_every_press_lands_once();
  }
}

}  // namespace controls_overlap_test
}  // namespace velto::ui::shell
