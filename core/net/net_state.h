// NetState: what the core's HTTP layer works from: the service's base URL, the shared clock
// skew, the device id it sends and the app version.
//
// Minimal version: it holds these values and builds no HTTP client yet, so it cannot fail; the
// client with its default headers, bearer token, time-outs and the server clock reading arrive
// with the network client.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"

namespace velto::net {

struct NetState {
  std::string base_url;
  std::shared_ptr<std::atomic<std::int64_t>> clock_skew;  // seconds, shared with the core
  std::string device_id;
  std::optional<std::string> app_version;
};

Result<NetState> net_state_new(std::string base_url, std::shared_ptr<std::atomic<std::int64_t>> clock_skew,
                               std::string lan_device_id, std::optional<std::string> app_version);

}  // namespace velto::net
