// A picture of a Quick window as it stands, painted whole: for the host's shots (the drive's
// `shot` step, `--screenshot`), the gallery and the screenshot tests, so that what they compare is
// the same picture. Header only, Qt Quick alone: the host includes it without linking the UI.
//
// The software renderer repaints only what changed since its last frame, and an item that moved by a
// fraction of a pixel on the way (a sheet sliding in) can leave a row of stale pixels that no later
// frame marks for repainting, so a plain grab shows which frames the machine happened to paint.
// Moving the root item by a pixel and back marks every node's transform changed: the grab then
// repaints each one whole. Nothing is laid out again (the root's children sit relative to it).
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

namespace velto::ui::frame {

inline QImage window_shot(QQuickWindow& window) {
  QQuickItem* root = window.contentItem();
  const qreal x = root->x();
  root->setX(x + 1);
  root->setX(x);
  return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

}  // namespace velto::ui::frame
