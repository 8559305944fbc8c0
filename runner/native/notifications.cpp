/*
 * Shows desktop notifications over D-Bus and hands a tap back to the app as the payload it was
 * posted with. Two maps hold the state: server_ids_ leads from the app's id to the server's
 * number, and payloads_ from that number to the payload. post() fills both once the server
 * replies, on_action() looks the payload up, and on_closed() drops both entries. initialize()
 * belongs before post(): it stores the channel that post() sends as the summary and subscribes to
 * the server's two signals.
 */
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>

#include "linux_services.h"

namespace velto::runner::native {

namespace freedesktop {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
}  // namespace freedesktop

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

bool FreedesktopNotifications::server_present() {
  if (!bus_.isConnected()) return false;
  QDBusConnectionInterface* daemon = bus_.interface();
  if (daemon == nullptr) return false;
  const QDBusReply<bool> running = daemon->isServiceRegistered(freedesktop::kService);
  if (running.isValid() && running.value()) return true;
  // A server the bus starts on the first call counts as present.
  const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
  return startable.isValid() && startable.value().contains(freedesktop::kService);
}

bool FreedesktopNotifications::initialize(const QString& channel) {
  channel_ = channel;
  if (!server_present()) return false;
  // A repeated call after a successful subscription changes only the channel. If connecting
  // ActionInvoked failed, listening_ stays false and the next call tries again.
  if (!listening_) {
    listening_ = bus_.connect(freedesktop::kService, freedesktop::kPath, freedesktop::kInterface,
                              QStringLiteral("ActionInvoked"), this, SLOT(on_action(quint32, QString)));
    (void)bus_.connect(freedesktop::kService, freedesktop::kPath, freedesktop::kInterface,
                       QStringLiteral("NotificationClosed"), this, SLOT(on_closed(quint32, quint32)));
  }
  return true;
}

bool FreedesktopNotifications::post(quint32 id, const QString& body, const QString& payload) {
  if (!server_present()) return false;
  // The number of an earlier post under the same id goes out as replaces_id, so the server updates
  // that notification; 0 asks for a new one. If id 7 was answered with 42, the next post of id 7
  // sends 42.
  QDBusMessage call = QDBusMessage::createMethodCall(freedesktop::kService, freedesktop::kPath, freedesktop::kInterface,
                                                     QStringLiteral("Notify"));
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's).
  call << QStringLiteral("Velto") << server_ids_.value(id, 0u) << QString() << channel_ << body
       << QStringList{freedesktop::kDefaultAction, channel_} << QVariantMap() << qint32(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  // Runs from the event loop after post() has returned, so a true from post() means the call was
  // sent, not that anything is shown.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, payload](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    const QDBusPendingReply<quint32> reply = *done;
    // A server that refused it or is gone: nothing is shown and nothing is told.
    if (reply.isError()) return;
    const quint32 before = server_ids_.value(id, 0u);
    // The server may answer with a number other than the stored one. With 42 stored and 43 in the
    // reply, the payload under 42 goes, since server_ids_ will no longer lead to it.
    if (before != 0u && before != reply.value()) payloads_.remove(before);
    server_ids_.insert(id, reply.value());
    payloads_.insert(reply.value(), payload);
  });
  return true;
}

void FreedesktopNotifications::on_action(quint32 server_id, const QString& action) {
  const auto found = payloads_.constFind(server_id);
  // Another program's notification, or one of ours shown before this run.
  if (found == payloads_.constEnd() || action != freedesktop::kDefaultAction) return;
  emit tapped(found.value());
}

void FreedesktopNotifications::on_closed(quint32 server_id, quint32 reason) {
  (void)reason;
  // False for a number that is not in payloads_, so the closing of another program's notification
  // ends here.
  if (!payloads_.remove(server_id)) return;
  // The map is keyed by the app's id, so the server's number has to be searched for by value. Once
  // it is erased, the next post of that id sends 0 and makes a new notification.
  for (auto it = server_ids_.begin(); it != server_ids_.end(); ++it) {
    if (it.value() == server_id) {
      server_ids_.erase(it);
      break;
    }
  }
}

}  // namespace velto::runner::native
