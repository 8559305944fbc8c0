#include "design_system/press_covers.h"

#include <QJSValueList>
#include <QRectF>
#include <QVariant>

#include <algorithm>

namespace velto::ui {

namespace {

// The item and every item above it, nearest first.
QList<const QQuickItem*> chain_of(const QQuickItem* item) {
  QList<const QQuickItem*> chain;
  for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) chain.append(at);
  return chain;
}

QList<VeltoCover*>& registry() {
  static QList<VeltoCover*> covers;
  return covers;
}

// A shape that holds no point: a page left out of the window's search for a press.
class Nowhere : public QQuickItem {
 public:
  bool contains(const QPointF&) const override { return false; }
};

}  // namespace

bool painted_above(const QQuickItem* a, const QQuickItem* b) {
  if (a == nullptr || b == nullptr || a == b) return false;
  const QList<const QQuickItem*> up_a = chain_of(a);
  const QList<const QQuickItem*> up_b = chain_of(b);
  // Walk down from the common root while the chains agree: the last shared item is the nearest
  // common ancestor, the next one on each side is its child holding that side.
  qsizetype ia = up_a.size() - 1;
  qsizetype ib = up_b.size() - 1;
  if (up_a[ia] != up_b[ib]) return false;
  while (ia > 0 && ib > 0 && up_a[ia - 1] == up_b[ib - 1]) {
    --ia;
    --ib;
  }
  if (ia == 0 || ib == 0) return false;  // one holds the other
  const QQuickItem* branch_a = up_a[ia - 1];
  const QQuickItem* branch_b = up_b[ib - 1];
  if (branch_a->z() != branch_b->z()) return branch_a->z() > branch_b->z();
  const QList<QQuickItem*> children = up_a[ia]->childItems();
  return children.indexOf(const_cast<QQuickItem*>(branch_a)) > children.indexOf(const_cast<QQuickItem*>(branch_b));
}

VeltoCover::VeltoCover(QQuickItem* parent) : QQuickItem(parent) { registry().append(this); }

VeltoCover::~VeltoCover() { registry().removeOne(this); }

const QList<VeltoCover*>& VeltoCover::all() { return registry(); }

void VeltoCover::setTest(const QJSValue& test) {
  if (test.strictlyEquals(test_)) return;
  test_ = test;
  emit testChanged();
}

bool VeltoCover::covers(QPointF scene) const {
  if (!isVisible() || width() <= 0 || height() <= 0) return false;
  const QPointF at = mapFromScene(scene);
  if (at.x() < 0 || at.y() < 0 || at.x() >= width() || at.y() >= height()) return false;
  // A part cut off by a clipping item above it is not drawn there.
  for (const QQuickItem* up = parentItem(); up != nullptr; up = up->parentItem()) {
    if (up->clip() && !up->clipRect().contains(up->mapFromScene(scene))) return false;
  }
  if (!test_.isCallable()) return true;
  return test_.call(QJSValueList{at.x(), at.y()}).toBool();
}

VeltoCoverLayer::VeltoCoverLayer(QQuickItem* parent) : QQuickItem(parent) {
  // Only a clipping item's shape keeps the window from looking at its children. A layer fills what
  // it holds, so the clip cuts nothing that shows.
  setClip(true);
}

bool VeltoCoverLayer::contains(const QPointF& point) const {
  return QQuickItem::contains(point) && !covered(mapToScene(point));
}

bool VeltoCoverLayer::covered(QPointF scene) const {
  const QQuickWindow* own = window();
  if (own == nullptr) return false;
  return std::any_of(VeltoCover::all().begin(), VeltoCover::all().end(), [&](const VeltoCover* cover) {
    return cover->window() == own && cover->covers(scene) && painted_above(cover, this);
  });
}

VeltoStackPresses::VeltoStackPresses(QObject* parent) : QObject(parent), nowhere_(new Nowhere) {
  nowhere_->setParent(this);
}

VeltoStackPresses::~VeltoStackPresses() { restore(); }

void VeltoStackPresses::setStack(QQuickItem* stack) {
  if (stack == stack_) return;
  restore();
  if (stack_) disconnect(stack_, nullptr, this, nullptr);
  stack_ = stack;
  if (stack_) {
    connect(stack_, SIGNAL(busyChanged()), this, SLOT(follow()));
    connect(stack_, SIGNAL(currentItemChanged()), this, SLOT(follow()));
  }
  follow();
  emit stackChanged();
}

void VeltoStackPresses::follow() {
  restore();
  if (!stack_ || !stack_->property("busy").toBool()) return;
  // The stack eats every press while it moves a page (a filter it sets as it starts): the page
  // shown takes its taps from its first frame instead.
  stack_->setFiltersChildMouseEvents(false);
  const QQuickItem* current = stack_->property("currentItem").value<QQuickItem*>();
  for (QQuickItem* page : stack_->childItems()) {
    if (page == current || !page->isVisible()) continue;
    left_out_.append({page, page->clip(), page->containmentMask()});
    page->setClip(true);
    page->setContainmentMask(nowhere_);
  }
}

void VeltoStackPresses::restore() {
  for (const LeftOut& out : std::as_const(left_out_)) {
    if (!out.page) continue;
    out.page->setContainmentMask(out.mask);
    out.page->setClip(out.clip);
  }
  left_out_.clear();
}

}  // namespace velto::ui
