// The native services of the Linux host, in registration order (native_registration.h):
//   audio playback       SoundEffectChime: Qt Multimedia's sound effect (a WAV file or resource)
//   DNS-SD               AvahiDnsSd (avahi_dns_sd.h): the terminal's Avahi daemon; throws at start
//                        when the daemon cannot be reached
//   connectivity         NetworkChangeWatch: Qt's network information (NetworkManager backend);
//                        throws at start when no backend loads
//   permissions          DesktopPermissions: a desktop asks for none, so every permission is given
//   Bluetooth printing   RfcommPrinting: paired devices from BlueZ over D-Bus, one RFCOMM (serial
//                        port profile) connection through Qt Bluetooth
//   link opening         DesktopLinks: the desktop's handler of the link (QDesktopServices)
#pragma once

#include <QBluetoothSocket>
#include <QPointer>
#include <QSoundEffect>

#include <memory>

#include "frame/native_services.h"
#include "native_registration.h"

namespace velto::runner::native {

class SoundEffectChime final : public ui::frame::Chime {
 public:
  void play(const QUrl& sound) override;

 private:
  QSoundEffect effect_;
};

class NetworkChangeWatch final : public ui::frame::Connectivity {
 public:
  NetworkChangeWatch();  // throws std::runtime_error when no network information backend loads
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

NativeServiceMakers platform_services();

}  // namespace velto::runner::native
