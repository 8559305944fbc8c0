// The terminal's push-messaging token with the cloud service: registered and withdrawn, never
// stored on the terminal.
//
// set_push_token: the token trimmed of Unicode white space (rules::trim_white_space); blank is
//   validation "token" "empty push token" and nothing is sent. Then PUT "/push/token" through
//   send_json (its token refresh and one retry) with api::PushTokenRegister: app "pos", the locale
//   reduced by push_locale, the platform as given (empty sent empty), the trimmed token. The
//   answer's body is ignored; a failure is send_json's error unchanged.
// clear_push_token: the token trimmed alike; blank succeeds without a request. Then DELETE
//   "/push/token" with api::PushTokenWithdraw (app "pos", the trimmed token); failures as above.
//
// Both block the calling thread for their request and take no lock of their own.
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/net/net_state.h"

namespace velto::net {

// "ar" when the first two bytes of `locale` are exactly "ar" (ar, ar-EG, ar_SA, arb), else "en"
// (upper-case "AR", a single letter and the empty text included).
std::string_view push_locale(std::string_view locale);

Result<void> set_push_token(NetState& net, std::string_view token, std::string_view locale,
                            std::string_view platform);
Result<void> clear_push_token(NetState& net, std::string_view token);

}  // namespace velto::net
