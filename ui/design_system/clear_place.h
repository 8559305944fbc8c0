// `VeltoClearPlace`: of a few boxes where something could stand over the screen (a sticky toast),
// the first that lies over none of the screen's controls.
//
// A control is a shown, enabled part of `content` that takes a press: a mouse area taking the
// left button, an item with an enabled tap handler, a text field. Parts as large as the whole of
// `content` (a sheet's scrim, a catcher of taps beside a card) are the ground, not controls;
// a part faded out, or cut off by a clipping item above it, is not there. It looks again when it
// is made active, when the boxes change, and on every frame its window draws while active, once
// that frame is laid out: what lies beneath changes only in a drawn frame (a scroll's last step, a
// pane's slide, a button turning enabled), and a window at rest draws none. Nothing here is timed.
// GUI thread only.
//
//   VeltoClearPlace { id: place; content: page; active: toast.sticky; boxes: [bottom, top] }
//   y: place.clear === 1 ? topY : bottomY        // -1: every box lies over a control
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velto::ui {

// Whether a shown, enabled part of `content` that takes a press lies in `box` (scene coordinates).
bool control_under(const QQuickItem* content, const QRectF& box);

class VeltoClearPlace : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The part of the screen whose controls count.
  Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
  // The boxes, best first, in the window's coordinates (rects).
  Q_PROPERTY(QVariantList boxes READ boxes WRITE setBoxes NOTIFY boxesChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The index of the first box over no control; -1 when each lies over one (or none is given).
  Q_PROPERTY(int clear READ clear NOTIFY clearChanged)
 public:
  explicit VeltoClearPlace(QQuickItem* parent = nullptr);

  QQuickItem* content() const { return content_; }
  void setContent(QQuickItem* content);
  QVariantList boxes() const { return boxes_; }
  void setBoxes(const QVariantList& boxes);
  bool active() const { return active_; }
  void setActive(bool active);
  int clear() const { return clear_; }

  // Looks again now.
  Q_INVOKABLE void look();

 signals:
  void contentChanged();
  void boxesChanged();
  void activeChanged();
  void clearChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void follow_window();

  QPointer<QQuickItem> content_;
  QVariantList boxes_;
  bool active_ = false;
  int clear_ = 0;
  QMetaObject::Connection frames_connection_;
};

}  // namespace velto::ui
