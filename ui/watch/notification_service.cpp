/*
 * Hands alerts to the platform's notifications, using the tag both as the source of the id and as
 * the payload a tap brings back. Once the platform object is destroyed, post does nothing.
 */
#include "watch/notification_service.h"

#include <QHash>

namespace velto::ui::watch {

NotificationService::NotificationService(frame::Notifications& notifications, QString channel,
                                         std::function<void(const QString&)> on_tap, QObject* parent)
    : QObject(parent), notifications_(&notifications), channel_(std::move(channel)) {
  // An empty on_tap is not connected, because calling an empty std::function on a tap would throw.
  if (on_tap) connect(&notifications, &frame::Notifications::tapped, this, std::move(on_tap));
  (void)notifications.initialize(channel_);
}

quint32 NotificationService::notification_id(const QString& tag) {
  // A fixed seed: the same tag gives the same id in every run.
  return static_cast<quint32>(qHash(tag, 0));
}

void NotificationService::post(const QString& body, const QString& tag) {
  if (notifications_ != nullptr) (void)notifications_->post(notification_id(tag), body, tag);
}

void NotificationService::rename(const QString& channel) {
  if (channel == channel_) return;
  channel_ = channel;
  if (notifications_ != nullptr) notifications_->renameChannel(channel);
}

}  // namespace velto::ui::watch
