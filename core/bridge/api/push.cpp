// Bodies of the push-messaging token calls.
#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/net/push_token.h"

namespace velto::bridge::api {

// Passes the device's push token to the network layer, to register it with its locale and platform
// or to clear it; nothing is stored here.
Result<void> clear_push_token(Core& core, std::string token) { return net::clear_push_token(core.net(), token); }

Result<void> set_push_token(Core& core, std::string token, std::string locale, std::string platform) {
  return net::set_push_token(core.net(), token, locale, platform);
}

}  // namespace velto::bridge::api
