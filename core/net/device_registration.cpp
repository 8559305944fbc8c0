/*
 * Cleans up a device code, builds the terminal's registration from its ids and session, and posts
 * it to the cloud service. The request builder passes the code on as given, so cleaning it is a
 * separate step that comes first. It yields a request only when both ids parse, which leaves
 * register_device with transport, status and decoding failures to report.
 */
#include "core/net/device_registration.h"

#include "api/rest_call.h"
#include "base/uuid.h"
#include "core/net/net_state.h"
#include "core/net/server_error.h"

namespace velto::net {

// For example "ab-12 cd34" gives "AB12CD": the dash and the space are skipped without counting,
// and the loop ends once six characters are kept. The result may be shorter than six, or empty.
std::string normalize_device_code(std::string_view text) {
  std::string code;
  for (char c : text) {
    if (code.size() == 6) break;
    if (c >= 'a' && c <= 'z') {
      code += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      code += c;
    }
  }
  return code;
}

std::optional<api::RegisterDeviceRequest> device_registration_request(std::string code, std::string_view lan_device_id,
                                                                      const std::optional<session::SessionSnapshot>& session,
                                                                      const std::optional<std::string>& app_version) {
  const auto device_id = Uuid::parse(lan_device_id);
  // The order matters: the session is dereferenced only after it is known to be present, and
  // branch_id only after this line has passed.
  if (!device_id || !session || !session->online || !session->branch_id) return std::nullopt;
  const auto branch_id = Uuid::parse(*session->branch_id);
  if (!branch_id) return std::nullopt;
  return api::RegisterDeviceRequest{.app_version = app_version_word(app_version),
                                    .branch_id = *branch_id,
                                    .code = std::move(code),
                                    .id = *device_id,
                                    .kind = api::DeviceKind::pos,
                                    .label = std::nullopt,
                                    .platform = "windows"};
}

Result<api::Device> register_device(const api::ApiConfiguration& config, const api::RegisterDeviceRequest& request,
                             std::stop_token stop) {
  if (!config.api_client) return fail(VeltoError::internal("http client: none"));
  http::Request post{.method = "POST",
                     .url = config.base_path + "/devices/register",
                     .headers = {{"Content-Type", "application/json"}},
                     .body = json::to_json(request)};
  auto response = config.api_client->send(std::move(post), config.bearer_access_token, std::move(stop));
  if (!response) return fail(map_transport_error(response.error()));
  // Tested before the content type, so an HTML error page with status 502 is reported by its
  // status and not as an answer that is not JSON.
  if (response->status < 200 || response->status > 299) return fail(classify_api_response(*response));
  const auto type = response->header("content-type");
  // A missing content type fails in the same way as a wrong one.
  if (!type || api::content_type_from(*type).kind != api::ContentTypeKind::json) {
    return fail(VeltoError::internal("device: the answer is not JSON"));
  }
  auto device = json::from_json<api::Device>(response->body);
  if (!device) return fail(VeltoError::internal("device: " + device.error().display()));
  return std::move(*device);
}

}  // namespace velto::net
