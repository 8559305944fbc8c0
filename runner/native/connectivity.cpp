/*
 * Passes Qt's reachability changes on as the service's changed signal, once a backend has been
 * loaded after the first frame.
 */
#include <QNetworkInformation>

#include <chrono>
#include <cstdio>
#include <utility>

#include "first_frame.h"
#include "linux_services.h"

namespace velto::runner::native {

NetworkChangeWatch::NetworkChangeWatch(const FirstFrame& first_frame, std::chrono::milliseconds delay, Load load) {
  // load is moved into the callback because the constructor's parameter is gone when it runs.
  first_frame.after_shown(delay, this, [this, load = std::move(load)] {
    QNetworkInformation* backend = load();
    if (backend == nullptr) {
      std::fprintf(stderr, "velto: the %s service did not start (no network information backend could be loaded); "
                           "the app goes on without it\n", kName);
      return;
    }
    QObject::connect(backend, &QNetworkInformation::reachabilityChanged, this, &NetworkChangeWatch::changed);
  });
}

QNetworkInformation* NetworkChangeWatch::load_reachability() {
  // The instance exists only after a backend is loaded; a failed load answers null, which the
  // constructor's callback reports.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return nullptr;
  return QNetworkInformation::instance();
}

}  // namespace velto::runner::native
