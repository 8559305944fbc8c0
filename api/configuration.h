// ApiConfiguration: what one REST call of the cloud service is sent with.
//
// Built afresh for every call from the network state (net::NetState::api_configuration), so a
// token replaced later does not change a call already under way. The client applies the rule
// that credentials go only to the service's origin (service_client.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/service_client.h"

namespace velto::api {

struct ApiConfiguration {
  std::string base_path;  // the API base URL; request paths are appended as they are
  std::optional<std::string> user_agent;  // "velto-core/0.1.0"
  std::shared_ptr<const ServiceClient> api_client;
  std::optional<std::string> bearer_access_token;
};

}  // namespace velto::api
