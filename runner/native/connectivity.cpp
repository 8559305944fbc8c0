#include <QNetworkInformation>

#include <stdexcept>

#include "linux_services.h"

namespace velto::runner::native {

NetworkChangeWatch::NetworkChangeWatch() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) || QNetworkInformation::instance() == nullptr)
    throw std::runtime_error("no network information backend could be loaded");
  QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                   &NetworkChangeWatch::changed);
}

}  // namespace velto::runner::native
