/*
 * Registers and withdraws a push token with the cloud service, each as one JSON request to the
 * same path. Both calls trim the token first and send only when something is left, then pass a
 * send_json failure on unchanged and drop the answer's body. They keep no state here; what the
 * request needs comes from NetState.
 */
#include "core/net/push_token.h"

#include <string>

#include "api/models/push_tokens.h"
#include "core/net/json_calls.h"
#include "rules/text.h"

namespace velto::net {

namespace {

constexpr std::string_view kPushTokenPath = "/push/token";
constexpr std::string_view kPushApp = "pos";

}  // namespace

// Both results are string literals, so the returned view stays valid after `locale` is gone.
std::string_view push_locale(std::string_view locale) { return locale.starts_with("ar") ? "ar" : "en"; }

Result<void> set_push_token(NetState& net, std::string_view token, std::string_view locale,
                            std::string_view platform) {
  const std::string_view trimmed = rules::trim_white_space(token);
  if (trimmed.empty()) return fail(VeltoError::validation("token", "empty push token"));
  const std::string body = json::to_json(api::PushTokenRegister{.app = std::string(kPushApp),
                                                                .locale = std::string(push_locale(locale)),
                                                                .platform = std::string(platform),
                                                                .token = std::string(trimmed)});
  auto sent = send_json(net, "PUT", kPushTokenPath, body);
  if (!sent) return fail(std::move(sent.error()));
  return {};
}

Result<void> clear_push_token(NetState& net, std::string_view token) {
  const std::string_view trimmed = rules::trim_white_space(token);
  // A blank token means there is nothing to withdraw, so this is success, whereas set_push_token
  // rejects it.
  if (trimmed.empty()) return {};
  const std::string body =
      json::to_json(api::PushTokenWithdraw{.app = std::string(kPushApp), .token = std::string(trimmed)});
  auto sent = send_json(net, "DELETE", kPushTokenPath, body);
  if (!sent) return fail(std::move(sent.error()));
  return {};
}

}  // namespace velto::net
