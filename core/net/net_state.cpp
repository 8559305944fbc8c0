#include "core/net/net_state.h"

namespace velto::net {

Result<NetState> net_state_new(std::string base_url, std::shared_ptr<std::atomic<std::int64_t>> clock_skew,
                               std::string lan_device_id, std::optional<std::string> app_version) {
  return NetState{std::move(base_url), std::move(clock_skew), std::move(lan_device_id), std::move(app_version)};
}

}  // namespace velto::net
