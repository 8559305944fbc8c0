// StaffEnv: what the staff-drink operations need of the core, handed in by the root
// (core/wiring/staff_wiring.h) so that this area never reaches for the core itself.
//
// The cart's view (store, session, menu, locale, device id) is shared with the marks on cart
// lines. `now` is the clock plus the server clock skew; `skew_secs` that skew (every queued
// command's clock offset). `lan_notice` tells the LAN peers of a recorded drink (empty: nothing
// is sent). The outbox drain after a recorded drink is the root's (core/wiring/staff_wiring.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "core/cart/cart_env.h"

namespace velto::staff {

// A LAN message: topic, event type, data and the replay operation (null when none).
using LanNotice =
    std::function<void(std::string_view topic, std::string_view event, const json::Value& data, const json::Value& op)>;

struct StaffEnv {
  cart::CartEnv cart;
  std::function<DateTime()> now;
  std::int64_t skew_secs = 0;
  LanNotice lan_notice;
};

}  // namespace velto::staff
