#include <QNetworkInformation>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include "linux_services.h"

namespace velto::runner::native {

namespace {

// Loading the backend opens its plugin and the system bus: a few milliseconds the first screen
// does not wait for. A change before it is loaded goes unheard, as the watch probes on its own.
constexpr std::chrono::milliseconds kLoadAfter{1500};

}  // namespace

NetworkChangeWatch::NetworkChangeWatch() {
  QTimer::singleShot(kLoadAfter, this, [this] {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) ||
        QNetworkInformation::instance() == nullptr) {
      std::fprintf(stderr, "velto: the %s service did not start (no network information backend could be loaded); "
                           "the app goes on without it\n", kName);
      return;
    }
    QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                     &NetworkChangeWatch::changed);
  });
}

}  // namespace velto::runner::native
