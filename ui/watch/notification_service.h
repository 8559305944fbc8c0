// NotificationService: the app's desktop notifications of realtime alerts, in one channel named
// by the text "notif.channel" (the role shell renames it when the language changes).
//
// Guarantees:
//   - Nothing here fails: a platform without notifications (the do-nothing service) posts
//     nothing, and the toast, chime and haptic still carry the alert.
//   - A notification's id is a stable hash of its tag, so a second alert with one tag replaces
//     the first; a tap runs the tap action with the tag.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "frame/native_services.h"

namespace velto::ui::watch {

class NotificationService : public QObject {
  Q_OBJECT
 public:
  NotificationService(frame::Notifications& notifications, QString channel, std::function<void(const QString&)> on_tap,
                      QObject* parent = nullptr);

  void post(const QString& body, const QString& tag);
  void rename(const QString& channel);
  const QString& channel() const { return channel_; }
  // The id of the notification of `tag`.
  static quint32 notification_id(const QString& tag);

 private:
  QPointer<frame::Notifications> notifications_;
  QString channel_;
};

}  // namespace velto::ui::watch
