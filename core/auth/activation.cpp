/*
 * Turns a typed activation code into a stored enrolment, and reads the branch list for binding by
 * hand. The code is reduced to digits and checked before anything is sent, and the answer is
 * checked before anything is stored. The enrolment is written before the permission snapshot is
 * fetched, because that fetch reads the credential and the branch back from the store. Failures up
 * to and including that write reach the caller; those of the snapshot do not.
 */
#include "core/auth/activation.h"

#include <utility>

#include "api/branches_api.h"
#include "api/models/devices.h"
#include "base/json/json.h"
#include "core/auth/authz_fetch.h"
#include "core/net/json_calls.h"
#include "core/session/core_version.h"
#include "core/session/device_settings.h"
#include "core/store/store.h"

namespace velto::auth {

namespace {

constexpr std::size_t kActivationDigits = 8;
constexpr std::uint16_t kUnknownCodeStatus = 404;

// A member of the answer when it is a text.
const std::string* text_member(const json::Value& answer, std::string_view key) {
  // A missing member and one that is not a text both give nullptr. The pointer leads into
  // `answer`, which must outlive it.
  const json::Value* member = answer.find(key);
  return member == nullptr ? nullptr : member->as_string();
}

}  // namespace

// For example "1234-56 78" gives "12345678". Any input is accepted, and one without digits gives
// an empty string; the length is for the caller to check.
std::string activation_digits(std::string_view code) {
  // A byte of a multi-byte UTF-8 character is never an ASCII digit, so keeping bytes keeps characters.
  std::string digits;
  for (char c : code) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

std::string activation_request_body(std::string_view digits, std::string_view lan_device_id,
                                    std::string_view device_code) {
  return json::to_json(api::ActivateDeviceRequest{.code = std::string(digits),
                                                  .device_id = std::string(lan_device_id),
                                                  .device_code = std::string(device_code),
                                                  .platform = std::string(kActivationPlatform),
                                                  .app_version = std::nullopt});
}

Result<session::BranchView> activate_device(const ActivationContext& cx, std::string_view code) {
  const std::string digits = activation_digits(code);
  // The digits are counted, not the characters typed, so "1234-5678" passes with 8 and "1234567"
  // fails with 7.
  if (digits.size() != kActivationDigits) return fail(session::invalid_activation_code_error());

  auto sent = net::post_json_with_seq(cx.net, kActivationPath,
                                      activation_request_body(digits, cx.lan_device_id, cx.device_code));
  if (!sent) {
    // An unknown code gives the same error as a malformed one, so the user sees one message for
    // both.
    if (sent.error().status == kUnknownCodeStatus) return fail(session::invalid_activation_code_error());
    return fail(std::move(sent.error().error));
  }

  auto answer = json::parse(sent->body);
  if (!answer) return fail(VeltoError::internal("decode: " + answer.error().display()));
  const std::string* branch_id = text_member(*answer, "branch_id");
  // Checked before the bind, so an answer without a branch leaves the store as it was.
  if (branch_id == nullptr || branch_id->empty()) {
    return fail(VeltoError::internal("decode: activation answer has no branch"));
  }
  const std::string* branch_name = text_member(*answer, "branch_name");
  const std::string* token = text_member(*answer, "device_token");

  session::BranchView view{.id = *branch_id, .name = branch_name ? *branch_name : std::string(), .active = true};
  // Token and name are optional in the answer: a missing one is passed on as nullopt, not as an
  // empty text, and does not fail the enrolment.
  auto bound = session::device_config_bind_enrolment(
      cx.store, token ? std::optional<std::string>(*token) : std::nullopt, *branch_id,
      branch_name ? std::optional<std::string>(*branch_name) : std::nullopt);
  if (!bound) return fail(std::move(bound.error()));

  // The snapshot is a courtesy of the enrolment: a silent snapshot server holds it 5 s at most.
  net::CallWatch watch(cx.sleeper, net::kServerCallLimit);
  (void)refresh_authz_snapshot(cx.net, cx.store, cx.lan_device_id, watch.token());
  (void)watch.finish();
  return view;
}

session::BranchView branch_view_of(const api::Branch& branch) {
  session::BranchView view{.id = branch.id.to_string(), .name = branch.name, .active = branch.is_active};
  // A missing logo and an empty one both leave `detail` unset, so a reader need not tell them
  // apart.
  if (branch.org_logo_url.has_value() && !branch.org_logo_url.value().empty()) view.detail = branch.org_logo_url.value();
  return view;
}

Result<std::vector<session::BranchView>> list_active_branches(const api::ApiConfiguration& config,
                                                              std::string_view org_id, Sleeper& sleeper,
                                                              std::chrono::nanoseconds limit) {
  // The stop token goes into the request, so that passing the limit can abandon it.
  auto branches = net::bounded_server_call(
      sleeper, [&](std::stop_token stop) { return api::ListBranches(config, org_id, std::move(stop)); }, limit);
  if (!branches) return fail(std::move(branches.error()));
  std::vector<session::BranchView> views;
  for (const api::Branch& branch : *branches) {
    // An inactive branch is dropped here, so each view returned has `active` set.
    if (branch.is_active) views.push_back(branch_view_of(branch));
  }
  return views;
}

}  // namespace velto::auth
