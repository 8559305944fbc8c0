// A picture of a Quick window as it stands, painted whole: for the host's shots (the drive's
// `shot` step, `--screenshot`), the gallery and the screenshot tests, so that what they compare is
// the same picture. Header only, Qt Quick alone: the host includes it without linking the UI.
//
// The software renderer repaints only what changed since its last frame, and an item that moved by a
// fraction of a pixel on the way (a sheet sliding in) can leave a row of stale pixels that no later
// frame marks for repainting, so a plain grab shows which frames the machine happened to paint.
// Moving the root item by a pixel and back marks every node's transform changed: the grab then
// repaints each one whole. Nothing is laid out again (the root's children sit relative to it).
//
// An image read in the background (`asynchronous: true`, the sign-in screens' brand column) comes
// in when the reader thread is done, which no frame waits for: the shot first lets the event loop
// run until no image in the window is still being read (at most kImageWaitMs), so it shows the same
// picture however busy the machine was.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

namespace velto::ui::frame {

namespace window_shot_detail {

constexpr int kImageWaitMs = 10000;
constexpr int kImageLoading = 2;  // Image.Loading

// Whether `item` or an item under it is an image still being read.
inline bool reading_image(const QQuickItem* item) {
  if (item->inherits("QQuickImageBase") && item->property("status").toInt() == kImageLoading) return true;
  const QList<QQuickItem*> children = item->childItems();
  for (const QQuickItem* child : children) {
    if (reading_image(child)) return true;
  }
  return false;
}

}  // namespace window_shot_detail

inline QImage window_shot(QQuickWindow& window) {
  QQuickItem* root = window.contentItem();
  const QDeadlineTimer deadline(window_shot_detail::kImageWaitMs);
  while (window_shot_detail::reading_image(root) && !deadline.hasExpired()) {
    // The reader's answer is an event posted to this thread: this wakes for it (or any other).
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  const qreal x = root->x();
  root->setX(x + 1);
  root->setX(x);
  return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

}  // namespace velto::ui::frame
