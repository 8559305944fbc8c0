// The native services of the Linux host, in registration order (native_registration.h):
//   audio playback       SoundEffectChime: Qt Multimedia's sound effect (a WAV file or resource)
//   DNS-SD               AvahiDnsSd (avahi_dns_sd.h): the terminal's Avahi daemon; throws at start
//                        when the daemon cannot be reached
//   connectivity         NetworkChangeWatch: Qt's network information (NetworkManager backend),
//                        loaded shortly after the window's first frame; says so when no backend
//                        loads
//   permissions          DesktopPermissions: a desktop asks for none, so every permission is given
//   Bluetooth printing   RfcommPrinting: paired devices from BlueZ over D-Bus, one RFCOMM (serial
//                        port profile) connection through Qt Bluetooth
//   link opening         DesktopLinks: the desktop's handler of the link (QDesktopServices)
//   desktop notifications FreedesktopNotifications: the desktop's notification server on the
//                        session bus (org.freedesktop.Notifications); posts nothing without one
#pragma once

#include <QBluetoothSocket>
#include <QDBusConnection>
#include <QHash>
#include <QNetworkInformation>
#include <QPointer>
#include <QSoundEffect>

#include <chrono>
#include <functional>
#include <memory>

#include "first_frame.h"
#include "frame/native_services.h"
#include "native_registration.h"

namespace velto::runner::native {

class SoundEffectChime final : public ui::frame::Chime {
 public:
  void play(const QUrl& sound) override;

 private:
  QSoundEffect effect_;
};

// Loading the backend opens its plugin and the system bus: a few milliseconds no start waits for,
// so it loads `delay` after the window's first frame (first_frame.h), however long the start took.
// A change before it is loaded goes unheard, as the app's watch probes on its own meanwhile.
// `load` loads the backend and answers its instance, or null when none loaded (said on standard
// error once, and the watch stays silent).
class NetworkChangeWatch final : public ui::frame::Connectivity {
 public:
  using Load = std::function<QNetworkInformation*()>;
  static constexpr std::chrono::milliseconds kLoadAfter{1500};

  explicit NetworkChangeWatch(const FirstFrame& first_frame, std::chrono::milliseconds delay = kLoadAfter,
                              Load load = load_reachability);

  // Qt's backend that reports reachability.
  static QNetworkInformation* load_reachability();
};

class DesktopPermissions final : public ui::frame::Permissions {
 public:
  bool ensureBluetooth() override { return true; }
};

class RfcommPrinting final : public ui::frame::BluetoothPrinting {
 public:
  bool isEnabled() override;
  QVariantList pairedDevices() override;
  bool isConnected() override;
  QFuture<bool> connectTo(const QString& address) override;
  QFuture<bool> write(const QByteArray& bytes) override;
  void disconnectPrinter() override;

 private:
  std::unique_ptr<QBluetoothSocket> socket_;
};

class DesktopLinks final : public ui::frame::LinkOpener {
 public:
  bool open(const QUrl& url) override;
};

// The desktop's notifications over D-Bus: `Notify` with the channel's name as the summary and the
// body as the text, and a "default" action, so a click on it comes back as `ActionInvoked` and is
// told as `tapped` with the post's payload. The server gives each notification its own number; a
// post under an id shown before asks the server to replace that one. A desktop has no channels:
// the channel's name is only the summary of later posts. Without a bus or a server on it
// `initialize` and `post` answer false and nothing is sent; every call is asynchronous, so a slow
// or gone server never holds the window up.
class FreedesktopNotifications final : public ui::frame::Notifications {
  Q_OBJECT
 public:
  // `bus`: where the server is looked for (the session bus in the product).
  explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
  bool initialize(const QString& channel) override;
  bool post(quint32 id, const QString& body, const QString& payload) override;
  void renameChannel(const QString& channel) override { channel_ = channel; }

 private slots:
  void on_action(quint32 server_id, const QString& action);
  void on_closed(quint32 server_id, quint32 reason);

 private:
  bool server_present();

  QDBusConnection bus_;
  QString channel_;
  bool listening_ = false;
  QHash<quint32, quint32> server_ids_;  // our id -> the server's number of the one on screen
  QHash<quint32, QString> payloads_;    // the server's number -> the payload of its post
};

// The services of this host; the connectivity's backend waits for `first_frame`, which must outlive
// the makers.
NativeServiceMakers platform_services(const FirstFrame& first_frame);

}  // namespace velto::runner::native
