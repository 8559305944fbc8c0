/*
 * Turns the sign-in input into a checked login body and lists the tills whose closing is still
 * queued. Nothing is sent or stored here: the first function works on its input alone, the second
 * only reads the outbox.
 */
#include "core/net/login_body.h"

#include "core/store/names.h"
#include "core/store/outbox_queries.h"

namespace velto::net {

namespace {

// The text without white space at either end; none when nothing is left.
std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  constexpr std::string_view kWhite = " \t\n\r\f\v";
  const auto first = text->find_first_not_of(kWhite);
  // Past this point a non-blank character exists, so the search from the end finds one too. " 1234
  // " gives first 1 and last 4, hence 4 characters.
  if (first == std::string::npos) return std::nullopt;
  const auto last = text->find_last_not_of(kWhite);
  return text->substr(first, last - first + 1);
}

}  // namespace

Result<LoginBody> login_request_body(const LoginRequest& request) {
  LoginBody body;
  if (request.mode == LoginMode::email) {
    body.email = trimmed(request.email);
    if (!body.email) return fail(VeltoError::validation("email", "is required"));
    body.password = trimmed(request.password);
    if (!body.password) return fail(VeltoError::validation("password", "is required"));
    // Tested and parsed as given, so an empty text means no organisation but a blank one is
    // refused.
    if (request.org_id && !request.org_id->empty()) {
      auto org = Uuid::parse(*request.org_id);
      if (!org) return fail(VeltoError::validation("org_id", "not a valid uuid"));
      body.org_id = *org;
    }
    return body;
  }
  // The name is optional: a blank one is left out of the body without an error.
  body.name = trimmed(request.name);
  body.pin = trimmed(request.pin);
  if (!body.pin) return fail(VeltoError::validation("pin", "is required"));
  const auto branch = trimmed(request.branch_id);
  if (!branch) return fail(VeltoError::validation("branch_id", "is required"));
  auto id = Uuid::parse(*branch);
  if (!id) return fail(VeltoError::validation("branch_id", "not a valid uuid"));
  body.branch_id = *id;
  return body;
}

std::string closing_shift_ids(store::Store& store) {
  auto items = store::outbox_list_pending(store);
  if (!items) return {};
  std::string ids;
  for (const auto& item : *items) {
    if (item.op_type != store::op::close_till || !item.till_id) continue;
    // The comma goes in front of every id but the first, so skipped items leave no stray comma.
    if (!ids.empty()) ids += ',';
    ids += *item.till_id;
  }
  return ids;
}

}  // namespace velto::net

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::net {
// Listing the fields of LoginBody out of byte order stops the build.
static_assert(json::keys_in_byte_order<LoginBody>());
}  // namespace velto::net
