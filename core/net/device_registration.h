// The terminal's short code, which names it in order references, and its registration with the
// cloud service.
//
// normalize_device_code keeps the ASCII letters and digits of a text, in order, at most 6,
// upper-cased.
//
// device_registration_request: the registration of this terminal under `code` (kind "pos",
// platform "windows", the trimmed app version or "0.7.0", no label); none unless the LAN device id
// is a UUID and the session is signed in online with a branch whose id is a UUID (tested in that
// order).
//
// register_device: tells the cloud service which terminal of which branch bears which device
// code (POST base + "/devices/register" with a RegisterDeviceRequest, on the configuration's
// client, with its token). A 2xx answer with a JSON content type is read as the registered
// Device; a 2xx of another type or one that does not read fails as internal "device: ...", any
// other status as every failed call is mapped (core/net/server_error.h). Its one caller, the
// device-code task, drops the outcome either way. `stop` abandons the call (the core's end).
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/devices.h"
#include "base/error.h"
#include "core/session/session.h"

namespace velto::net {

std::string normalize_device_code(std::string_view text);

std::optional<api::RegisterDeviceRequest> device_registration_request(std::string code, std::string_view lan_device_id,
                                                                      const std::optional<session::SessionSnapshot>& session,
                                                                      const std::optional<std::string>& app_version);

Result<api::Device> register_device(const api::ApiConfiguration& config, const api::RegisterDeviceRequest& request,
                             std::stop_token stop = {});

}  // namespace velto::net
