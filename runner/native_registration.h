// Registering the native services on the QML engine, before the app's root exists.
//
// The services start in this order, each registered as soon as it started: audio playback (the
// order chime), DNS-SD, connectivity, permissions, Bluetooth printing, link opening, desktop
// notifications. Two services of
// the platform's list register nothing here: push messaging (the app only keeps an empty background
// handler, and the terminal has no push service) and the crash reporter (reporting is off without
// its endpoint, and the app reaches it without a native registration).
//
// A maker that is empty means the platform has no such service; one that throws did not start: its
// name and the reason go to standard error as one line and start-up goes on. Either way the app
// gets the do-nothing version of that service (ui/frame/native_services.h).
#pragma once

#include <functional>
#include <memory>

#include "frame/native_services.h"

class QQmlEngine;

namespace velto::runner {

struct NativeServiceMakers {
  std::function<std::unique_ptr<ui::frame::Chime>()> chime;
  std::function<std::unique_ptr<ui::frame::DnsSd>()> dns_sd;
  std::function<std::unique_ptr<ui::frame::Connectivity>()> connectivity;
  std::function<std::unique_ptr<ui::frame::Permissions>()> permissions;
  std::function<std::unique_ptr<ui::frame::BluetoothPrinting>()> bluetooth_printing;
  std::function<std::unique_ptr<ui::frame::LinkOpener>()> link_opening;
  std::function<std::unique_ptr<ui::frame::Notifications>()> notifications;
};

void register_native_services(QQmlEngine& engine, const NativeServiceMakers& makers);

}  // namespace velto::runner
