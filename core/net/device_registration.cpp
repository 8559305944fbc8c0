#include "core/net/device_registration.h"

#include "core/net/server_error.h"

namespace velto::net {

Result<void> register_device(const api::ApiConfiguration& config, const api::RegisterDeviceRequest& request,
                             std::stop_token stop) {
  if (!config.api_client) return fail(VeltoError::internal("http client: none"));
  http::Request post{.method = "POST",
                     .url = config.base_path + "/devices/register",
                     .headers = {{"Content-Type", "application/json"}},
                     .body = json::to_json(request)};
  auto response = config.api_client->send(std::move(post), config.bearer_access_token, std::move(stop));
  if (!response) return fail(map_transport_error(response.error()));
  if (response->status >= 200 && response->status <= 299) return {};
  return fail(classify_api_response(*response));
}

}  // namespace velto::net
