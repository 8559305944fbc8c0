// register_device: tells the cloud service which terminal of which branch bears which device
// code (POST base + "/devices/register" with a RegisterDeviceRequest, on the configuration's
// client, with its token).
//
// Small version: the reply (the service's Device record) is not read; success is any 2xx, and a
// failure is mapped as every failed call is (core/net/server_error.h). Its one caller, the
// device-code task, drops the outcome either way. `stop` abandons the call (the core's end).
#pragma once

#include <stop_token>

#include "api/configuration.h"
#include "api/models/devices.h"
#include "base/error.h"

namespace velto::net {

Result<void> register_device(const api::ApiConfiguration& config, const api::RegisterDeviceRequest& request,
                             std::stop_token stop = {});

}  // namespace velto::net
