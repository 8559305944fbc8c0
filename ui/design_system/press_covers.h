// Where a press lands: once, on what is drawn where it lands.
//
// Qt offers a press to the pointer handlers of every item under it, top first, and goes on offering
// it to the handlers further down once an item or a handler above has taken it: a tap handler takes
// a press passively, so every tap handler beneath it takes the same press too and both tap on the
// release; a button beneath may even take it exclusively. No grab on an overlay keeps a press from
// what lies beneath it. The window's search for the items under a press does: it never looks inside
// a clipping item at a point that item's shape leaves out. So the kit marks the drawn parts of its
// overlays as covers and the content beneath them as layers whose shape leaves out every covered
// point.
//
// | type              | what it does                                                          |
// |-------------------|-----------------------------------------------------------------------|
// | VeltoCover        | a drawn part of an overlay (a standing sheet's whole window, a card,  |
// |                   | the toast's pill, the keyboard's strip): while it is visible no layer |
// |                   | drawn beneath it takes a press, a release, a hover or a wheel on it;  |
// |                   | it takes none itself, the overlay's own items do                      |
// | VeltoCoverLayer   | content beneath overlays (the page, each overlay for the ones above   |
// |                   | it, the content of the toast layer): clips to its box and leaves out  |
// |                   | every point a cover drawn above it covers; a cover inside it counts   |
// |                   | only for layers inside it                                             |
// | VeltoStackPresses | a page stack's presses go to its current page only, also while it    |
// |                   | moves a page in or out: Qt's stack eats every press while it does, so |
// |                   | a tap on the page shown would be lost; the page leaving and the page  |
// |                   | a push covers take none meanwhile                                     |
//
// Nothing here is timed: a cover covers while it is visible, a stack's page is its current page
// from the moment it is pushed or shown again. A press that began before a cover came (its grab
// taken) ends where it began. GUI thread only.
//
//   VeltoCoverLayer { id: pageHolder; anchors.fill: parent }        // the page
//   Item { id: card                                                  // an overlay's card, above it
//       VeltoCover { anchors.fill: parent }
//   }
#pragma once

#include <QJSValue>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto::ui {

// Whether `a` is drawn above `b`, as the window's search for a press sees them: below their nearest
// common ancestor, the branch with the greater z, or at equal z the later child, is above. False when
// either holds the other, when they share no ancestor, or when either is null.
bool painted_above(const QQuickItem* a, const QQuickItem* b);

class VeltoCover : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The covered shape in the cover's own coordinates, `(x, y) => bool`; undefined: its whole box.
  Q_PROPERTY(QJSValue test READ test WRITE setTest NOTIFY testChanged)
 public:
  explicit VeltoCover(QQuickItem* parent = nullptr);
  ~VeltoCover() override;

  QJSValue test() const { return test_; }
  void setTest(const QJSValue& test);
  // Whether the scene point lies on the cover: it is shown and sized, the point is in its shape and
  // inside every clipping item above it.
  bool covers(QPointF scene) const;

  // The covers in the window, whatever their layer (a handful).
  static const QList<VeltoCover*>& all();

 signals:
  void testChanged();

 private:
  QJSValue test_;
};

class VeltoCoverLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit VeltoCoverLayer(QQuickItem* parent = nullptr);

  // In the layer's box and under no cover drawn above it.
  bool contains(const QPointF& point) const override;
  // Whether a cover drawn above the layer covers the scene point.
  bool covered(QPointF scene) const;
};

class VeltoStackPresses : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // A QtQuick.Templates StackView (found by its `busy` and `currentItem`).
  Q_PROPERTY(QQuickItem* stack READ stack WRITE setStack NOTIFY stackChanged)
 public:
  explicit VeltoStackPresses(QObject* parent = nullptr);
  ~VeltoStackPresses() override;

  QQuickItem* stack() const { return stack_; }
  void setStack(QQuickItem* stack);

 signals:
  void stackChanged();

 private slots:
  // Every page but the current one is left out while the stack moves pages; none once it rests
  // (a page at rest under another is hidden by the stack itself).
  void follow();

 private:
  void restore();

  struct LeftOut {
    QPointer<QQuickItem> page;
    bool clip = false;
    QObject* mask = nullptr;
  };
  QPointer<QQuickItem> stack_;
  QList<LeftOut> left_out_;
  QQuickItem* nowhere_;  // the shape of a page left out
};

}  // namespace velto::ui
