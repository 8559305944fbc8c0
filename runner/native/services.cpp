/*
 * Pairs each service slot with the Linux class that fills it. Constructors run only when a maker
 * is called, so one that throws does so in the caller of the maker.
 */
#include "avahi_dns_sd.h"
#include "first_frame.h"
#include "linux_services.h"

namespace velto::runner::native {

NativeServiceMakers platform_services(const FirstFrame& first_frame) {
  NativeServiceMakers makers;
  makers.chime = [] { return std::make_unique<SoundEffectChime>(); };
  makers.dns_sd = [] { return std::make_unique<AvahiDnsSd>(); };
  // Holds a reference, not a copy: first_frame must still exist when this maker is called.
  makers.connectivity = [&first_frame] { return std::make_unique<NetworkChangeWatch>(first_frame); };
  makers.permissions = [] { return std::make_unique<DesktopPermissions>(); };
  makers.bluetooth_printing = [] { return std::make_unique<RfcommPrinting>(); };
  makers.link_opening = [] { return std::make_unique<DesktopLinks>(); };
  makers.notifications = [] { return std::make_unique<FreedesktopNotifications>(); };
  return makers;
}

}  // namespace velto::runner::native
