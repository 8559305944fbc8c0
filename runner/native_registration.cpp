/*
 * Starts the platform's services one after another and hands each to the QML engine, so that one
 * failing does not keep the later ones from starting. The order is set by
 * register_native_services(); start_one() does the work for each type.
 */
#include "native_registration.h"

#include <QQmlEngine>

#include <cstdio>
#include <exception>

namespace velto::runner {

namespace registration {

template <class T>
void start_one(QQmlEngine& engine, const std::function<std::unique_ptr<T>()>& make) {
  if (!make) return;
  try {
    // The try spans construction and registration alike. A maker that returns null registers
    // nothing and prints nothing, just as an empty one does.
    std::unique_ptr<T> service = make();
    if (service) ui::frame::set_native_service<T>(engine, std::move(service));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velto: the %s service did not start (%s); the app goes on without it\n", T::kName, e.what());
  } catch (...) {
    std::fprintf(stderr, "velto: the %s service did not start; the app goes on without it\n", T::kName);
  }
}

}  // namespace registration

void register_native_services(QQmlEngine& engine, const NativeServiceMakers& makers) {
  registration::start_one(engine, makers.chime);
  registration::start_one(engine, makers.dns_sd);
  registration::start_one(engine, makers.connectivity);
  registration::start_one(engine, makers.permissions);
  registration::start_one(engine, makers.bluetooth_printing);
  registration::start_one(engine, makers.link_opening);
  registration::start_one(engine, makers.notifications);
}

}  // namespace velto::runner
