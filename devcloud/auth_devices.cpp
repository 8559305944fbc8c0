// Auth and devices: a terminal's activation and registration, the staff's sign-in and tokens, the
// permissions and the signed snapshot of them, the branch, push tokens, the attendance link (the
// branch's people and the till's PIN punch) and the review flags a manager clears.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/authz_snapshot.h"
#include "api/models/branches.h"
#include "api/models/devices.h"
#include "api/models/push_tokens.h"
#include "api/models/staff.h"
#include "api/models/tills.h"
#include "base/json/json.h"
#include "base/json/reader.h"
#include "core/auth/login_exchange.h"
#include "core/auth/session_fetches.h"
#include "core/session/capability_catalogue.h"
#include "devcloud/standin.h"
#include "rules/text.h"

namespace velto::devcloud::standin {
namespace auth_area {

// The activation answer the terminal reads: the branch and the device's own token.
struct ActivationReply {
  std::string branch_id;
  std::string branch_name;
  std::string device_token;

  static constexpr std::string_view json_name = "ActivationReply";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ActivationReply;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(branch_name), VELTO_FIELD(device_token));
  }
};

struct AuthzKey {
  std::string kid;
  std::string public_key;

  static constexpr std::string_view json_name = "AuthzKey";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AuthzKey;
    return std::make_tuple(VELTO_FIELD(kid), VELTO_FIELD(public_key));
  }
};

struct LoginBody {
  std::optional<std::string> branch_id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> org_id;
  std::optional<std::string> password;
  std::optional<std::string> pin;

  static constexpr std::string_view json_name = "LoginBody";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoginBody;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(branch_id, Presence::defaulted), VELTO_FIELD(email, Presence::defaulted),
                           VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(org_id, Presence::defaulted),
                           VELTO_FIELD(password, Presence::defaulted), VELTO_FIELD(pin, Presence::defaulted));
  }
};

std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

std::string token_for(Standin& s, const SeedPerson& p) {
  const std::string claims = R"({"sub":")" + p.id.to_string() + R"(","exp":)" + std::to_string(now_seconds() + 12 * 3600) +
                             R"(,"jti":")" + Uuid::v4().to_string() + "\"}";
  std::string token = "eyJhbGciOiJFZERTQSJ9." + base64url(claims) + ".ZGV2Y2xvdWQ";
  std::lock_guard lock(s.mu);
  // Kept in the state, so a terminal's session outlives a restart of the stand-in.
  (void)s.state->execute("INSERT OR REPLACE INTO tokens (token, user_id) VALUES (?, ?)", token, p.id.to_string());
  return token;
}

api::UserPublic user_of(const Standin& s, const SeedPerson& p) {
  api::UserPublic u;
  u.branch_id = s.org.branch.id;
  if (p.email) u.email = *p.email;
  u.id = p.id;
  u.is_active = true;
  u.name = p.name;
  u.org_id = s.org.org_id;
  u.role = p.role;
  return u;
}

std::string login_reply(Standin& s, const SeedPerson& p) {
  auth::LoginReply reply;
  reply.token = token_for(s, p);
  reply.user = user_of(s, p);
  reply.currency_code = s.org.currency_code;
  reply.tax_rate = s.org.tax_policy.tax_rate;
  reply.tax_policy = s.org.tax_policy;
  reply.require_table_for_orders = false;
  if (s.till && s.till->teller == p.id && s.till_open()) {
    api::TillBrief brief;
    brief.branch_id = s.org.branch.id;
    brief.id = s.till->id;
    brief.opened_at = s.till->opened_at;
    brief.teller_id = p.id;
    brief.teller_name = p.name;
    reply.open_till = brief;
  }
  return json::to_json(reply);
}

// A PIN of the branch, or a manager's e-mail and password (device set-up).
Reply login(Standin& s, const Call& call) {
  auto body = json::from_json<LoginBody>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "login body: " + body.error().display());
  if (body->email) {
    for (const SeedPerson& p : s.staff) {
      if (p.email && *p.email == *body->email && p.password && body->password && *p.password == *body->password) {
        return json_reply(login_reply(s, p));
      }
    }
    return error_reply(401, "INVALID_CREDENTIALS", "e-mail or password not recognised");
  }
  if (!body->pin) return error_reply(422, "VALIDATION", "pin is required");
  if (body->branch_id && !s.own_branch(*body->branch_id)) {
    return error_reply(403, "PIN_WRONG_BRANCH", "You can't sign in at a till in this branch");
  }
  for (const SeedPerson& p : s.staff) {
    if (p.pin != *body->pin) continue;
    if (body->name && !body->name->empty() && *body->name != p.name) continue;
    return json_reply(login_reply(s, p));
  }
  return error_reply(401, "INVALID_PIN", "PIN not recognized.");
}

Reply refresh(Standin& s, const Call& call) { return json_reply(R"({"token":")" + token_for(s, *call.who) + "\"}"); }

// A development route, for trying how a terminal meets a session the service ended: every staff
// token this stand-in gave is forgotten, or only those of the person the body names ({"name":
// "Mona"}, the seed's name, any case). From then on each staff route refuses them (401), the
// token's refresh too, until that person signs in again. {"ended": how many tokens went}.
Reply end_sessions(Standin& s, const Call& call) {
  std::optional<std::string> user;
  if (!rules::trim_white_space(call.request.body).empty()) {
    auto body = json::parse(call.request.body);
    const json::Value* name = body && body->is_object() ? body->find("name") : nullptr;
    if (name == nullptr || !name->is_string()) {
      return error_reply(422, "VALIDATION_ERROR", "name the person as {\"name\": \"Mona\"}, or send no body");
    }
    const auto folded = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
      return text;
    };
    for (const SeedPerson& p : s.staff) {
      if (folded(p.name) == folded(*name->as_string())) user = p.id.to_string();
    }
    if (!user) return record_not_found("no such person");
  }
  std::lock_guard lock(s.mu);
  auto ended = user ? s.state->execute("DELETE FROM tokens WHERE user_id = ?", *user)
                    : s.state->execute("DELETE FROM tokens");
  if (!ended) return error_reply(500, "STATE", ended.error().message);
  return json_reply(R"({"ended":)" + std::to_string(*ended) + "}");
}

// The signed snapshot of the branch's staff for one device.
std::string snapshot(const Standin& s, std::string_view device_id) {
  api::SnapshotBody body;
  body.v = 1;
  body.spec_version = 1;
  body.org_id = s.org.org_id.to_string();
  body.branch_id = s.org.branch.id.to_string();
  body.device_id = std::string(device_id);
  body.org_epoch = 1;
  body.issued_at = now_seconds();
  body.expires_at = body.issued_at + 7 * 24 * 3600;
  for (const SeedPerson& p : s.staff) {
    api::SnapshotUser user;
    user.user_id = p.id.to_string();
    user.name = p.name;
    user.legacy_role = std::string(json::enum_word(p.role));
    user.active = true;
    user.eff.caps = s.caps_of(p, &user.eff.ask_manager);
    user.eff.limits = s.limits_of(p);
    user.eff.kinds = role_bit(p.role);
    body.users.push_back(std::move(user));
  }
  const std::string payload = api::build_authz_snapshot_payload(body);
  return R"({"kid":")" + s.kid + R"(","body":)" + payload.substr(api::kSnapshotSigningTag.size()) + R"(,"sig":")" +
         s.signer.sign_hex(payload) + "\"}";
}

// The snapshot of the device named, for that device's own credential only: a credential of
// another device, or one the stand-in never gave, is not recognised.
Reply authz_snapshot(Standin& s, const Call& call) {
  auto device = call.request.header("X-Velto-Device");
  auto token = call.request.header("X-Velto-Device-Token");
  if (!device || !token) return error_reply(401, "DEVICE_UNKNOWN", "device credential required");
  std::lock_guard lock(s.mu);
  auto known = s.state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *token);
  if (!known || !*known || **known != *device) return error_reply(401, "DEVICE_UNKNOWN", "device credential not recognised");
  return json_reply(snapshot(s, **known));
}

Reply authz_keys(Standin& s, const Call&) {
  return json_reply(json::to_json(std::vector<AuthzKey>{{s.kid, s.signer.public_key_hex()}}));
}

// The seed's code: the branch and a device token of its own.
Reply activate(Standin& s, const Call& call) {
  auto body = json::from_json<api::ActivateDeviceRequest>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "activation body: " + body.error().display());
  if (body->code != s.org.activation_code) return error_reply(404, "NOT_FOUND", "activation code not valid");
  const std::string token = "devtok-" + Uuid::v4().to_string();
  std::lock_guard lock(s.mu);
  auto put = s.state->execute("INSERT OR REPLACE INTO devices (device_id, token, code) VALUES (?, ?, ?)", body->device_id,
                              token, body->device_code);
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  return json_reply(json::to_json(ActivationReply{s.org.branch.id.to_string(), s.org.branch.name, token}));
}

Reply register_device(Standin& s, const Call& call) {
  auto body = json::from_json<api::RegisterDeviceRequest>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "register body: " + body.error().display());
  api::Device device;
  device.app_version = body->app_version;
  device.branch_id = body->branch_id;
  device.code = body->code;
  device.id = body->id;
  device.kind = body->kind;
  device.org_id = s.org.org_id;
  device.platform = body->platform;
  device.first_seen_at = device.last_seen_at = now_time();
  return json_reply(json::to_json(device));
}

Reply me(Standin& s, const Call& call) {
  auth::MeReply me;
  me.user = user_of(s, *call.who);
  me.tax_policy = s.org.tax_policy;
  me.require_table_for_orders = false;
  return json_reply(json::to_json(me));
}

Reply permissions(Standin& s, const Call& call) {
  api::AuthPermissionsResponse permissions;
  const api::CapabilitySet caps = s.caps_of(*call.who);
  for (const session::CapabilityMeta& row : session::capability_rows()) {
    if (row.resource.empty() || !caps.has(row.number)) continue;
    permissions.permissions.push_back({std::string(row.action), true, std::string(row.resource)});
  }
  return json_reply(json::to_json(permissions));
}

Reply my_authz(Standin& s, const Call& call) {
  api::MyAuthz me;
  api::CapabilitySet ask;
  me.capabilities = session::caps_to_keys(s.caps_of(*call.who, &ask));
  me.ask_manager = session::caps_to_keys(ask);
  me.limits = call.who->limits;
  me.branch_id = s.org.branch.id;
  me.epoch = 1;
  me.role_kinds = {std::string(json::enum_word(call.who->role))};
  me.spec_version = 1;
  me.user_id = call.who->id;
  return json_reply(json::to_json(me));
}

Reply offline_bundle(Standin& s, const Call& call) {
  if (!s.own_org(call.param("org"))) return record_not_found("no such organisation");
  api::OfflineAuthBundle bundle;
  bundle.generated_at = now_time();
  if (s.options.lan) bundle.lan_secret = s.lan_secret;
  bundle.org_id = s.org.org_id;
  for (const SeedPerson& p : s.staff) {
    bundle.tellers.push_back({true, p.name, s.pin_hashes.at(p.id.to_string()), std::string(json::enum_word(p.role)), p.id});
  }
  return json_reply(json::to_json(bundle));
}

Reply modules(Standin& s, const Call& call) {
  if (!s.own_org(call.param("org"))) return record_not_found("no such organisation");
  json::Value modules{json::Object{}};
  modules.set("modules", json::to_value(s.org.modules));
  return json_reply(json::to_json(modules));
}

Reply branches(Standin& s, const Call& call) {
  if (!s.own_org(query_value(call.request.query, "org_id"))) return json_reply("[]");
  return json_reply(json::to_json(std::vector<api::Branch>{s.org.branch}));
}

Reply branch(Standin& s, const Call& call) {
  if (!s.own_branch(call.param("branch"))) return record_not_found("no such branch");
  return json_reply(json::to_json(s.org.branch));
}

// ---- push tokens: a terminal's token for the service's notices, kept by app and token. ----

// A token kept for the bearer, or its platform and language brought up to date; a token kept for
// someone else is refused and stays theirs (registering it again takes no one's token over).
Reply put_push_token(Standin& s, const Call& call) {
  auto body = json::from_json<api::PushTokenRegister>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "push token: " + body.error().display());
  if (body->token.empty() || body->app.empty()) return error_reply(422, "VALIDATION", "app and token are required");
  std::lock_guard lock(s.mu);
  auto owner = s.state->query_optional<std::string>("SELECT user_id FROM push_tokens WHERE app = ? AND token = ?",
                                                    body->app, body->token);
  if (!owner) return error_reply(500, "STATE", "state: " + owner.error().message);
  if (owner->has_value() && **owner != call.who->id.to_string()) {
    return forbidden("push_token", "that push token is someone else's");
  }
  auto put = s.state->execute(
      "INSERT OR REPLACE INTO push_tokens (app, token, user_id, platform, locale) VALUES (?, ?, ?, ?, ?)", body->app,
      body->token, call.who->id.to_string(), body->platform, body->locale);
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  return Reply{.status = 204};
}

// Only the bearer's own token goes: another person's is refused and kept; one the stand-in does
// not hold is gone already (204).
Reply delete_push_token(Standin& s, const Call& call) {
  auto body = json::from_json<api::PushTokenWithdraw>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "push token: " + body.error().display());
  std::lock_guard lock(s.mu);
  auto owner = s.state->query_optional<std::string>("SELECT user_id FROM push_tokens WHERE app = ? AND token = ?",
                                                    body->app, body->token);
  if (!owner) return error_reply(500, "STATE", "state: " + owner.error().message);
  if (!owner->has_value()) return Reply{.status = 204};
  if (**owner != call.who->id.to_string()) return forbidden("push_token", "that push token is someone else's");
  auto gone = s.state->execute("DELETE FROM push_tokens WHERE app = ? AND token = ? AND user_id = ?", body->app,
                               body->token, call.who->id.to_string());
  if (!gone) return error_reply(500, "STATE", "state: " + gone.error().message);
  return Reply{.status = 204};
}

// ---- the attendance link: the branch's people and the till's PIN punch. ----

Reply branch_people(Standin& s, const Call& call) {
  if (!s.own_branch(call.param("branch"))) return record_not_found("no such branch");
  json::Array people;
  for (const SeedPerson& p : s.staff) {
    if (p.role == api::UserRole::kitchen) continue;  // the kitchen's screen account is no one's
    json::Value person{json::Object{}};
    person.set("user_id", json::Value(p.id.to_string()));
    person.set("name", json::Value(p.name));
    people.push_back(std::move(person));
  }
  return json_reply(json::to_json(json::Value(std::move(people))));
}

// A punch at a till: the till is known by its device token or a staff token of this stand-in;
// the person by their PIN at the branch. In when they are out, out when they are in.
// A punch as the terminal sends it: {"branch_id", "pin"}.
struct PunchBody {
  std::string branch_id;
  std::string pin;

  static constexpr std::string_view json_name = "PunchBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = PunchBody;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(pin));
  }
};

Reply till_punch(Standin& s, const Call& call) {
  const Request& r = call.request;
  bool till_known = s.bearer(r) != nullptr;
  if (auto device = r.header("X-Velto-Device-Token"); !till_known && device && !device->empty()) {
    std::lock_guard lock(s.mu);
    auto known = s.state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *device);
    till_known = known && known->has_value();
  }
  if (!till_known) return forbidden("TILL_ONLY", "punches are taken at a till of the branch");
  if (std::find(s.org.modules.begin(), s.org.modules.end(), "wenra") == s.org.modules.end()) {
    return error_reply(409, "MODULE_OFF", "the attendance module is off");
  }
  auto body = json::from_json<PunchBody>(r.body);
  if (!body) return error_reply(422, "VALIDATION", "till punch: " + body.error().display());
  const std::string& pin = body->pin;
  if (!s.own_branch(body->branch_id)) return error_reply(403, "NOT_YOUR_BRANCH", "not this branch");
  const SeedPerson* who = nullptr;
  for (const SeedPerson& p : s.staff) {
    if (!pin.empty() && p.pin == pin && p.role != api::UserRole::kitchen) who = &p;
  }
  if (who == nullptr) return error_reply(401, "INVALID_PIN", "PIN not recognized.");
  const std::string now = now_text();
  std::lock_guard lock(s.mu);
  auto in = s.state->query_optional<std::string>("SELECT check_in_at FROM punches WHERE user_id = ?", who->id.to_string());
  if (!in) return error_reply(500, "STATE", "state: " + in.error().message);
  json::Value record{json::Object{}};
  record.set("user_id", json::Value(who->id.to_string()));
  json::Value answer{json::Object{}};
  answer.set("name", json::Value(who->name));
  if (in->has_value()) {
    auto out = s.state->execute("DELETE FROM punches WHERE user_id = ?", who->id.to_string());
    if (!out) return error_reply(500, "STATE", "state: " + out.error().message);
    record.set("check_in_at", json::Value(**in));
    record.set("check_out_at", json::Value(now));
    answer.set("punched", json::Value("out"));
  } else {
    auto put = s.state->execute("INSERT INTO punches (user_id, check_in_at) VALUES (?, ?)", who->id.to_string(), now);
    if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
    record.set("check_in_at", json::Value(now));
    answer.set("punched", json::Value("in"));
  }
  answer.set("record", std::move(record));
  return json_reply(json::to_json(answer));
}

// ---- the review flags: acts the service accepted but flagged for a manager (the seed's), until
// one clears them. ----

// The flags still to review, in id order.
Reply review_flags(Standin& s, const Call&) {
  std::lock_guard lock(s.mu);
  auto rows = s.state->query_all<std::string>("SELECT data FROM review_flags WHERE reviewed_at IS NULL ORDER BY id");
  if (!rows) return error_reply(500, "STATE", "state: " + rows.error().message);
  std::string body = "[";
  for (const std::string& data : *rows) body += (body.size() > 1 ? "," : "") + data;
  return json_reply(body + "]");
}

// A review as the terminal sends it: {"approval"?, "flag_ids", "note"}, the approval naming its
// approver (its other members are the terminal's record of it).
struct ReviewApproval {
  std::string approver_id;

  static constexpr std::string_view json_name = "ReviewApproval";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReviewApproval;
    return std::make_tuple(VELTO_FIELD(approver_id));
  }
};

struct ReviewBody {
  std::optional<ReviewApproval> approval;
  std::vector<std::int64_t> flag_ids;
  std::string note;

  static constexpr std::string_view json_name = "ReviewBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReviewBody;
    return std::make_tuple(VELTO_FIELD(approval), VELTO_FIELD(flag_ids), VELTO_FIELD(note, json::Presence::defaulted));
  }
};

// {"flag_ids": [...], "note", "approval"?}: a flag is cleared when whoever signs for it (the
// approval's approver, else the bearer) holds the capability the act lacked; a flag cleared before
// is cleared again; any other stays, with the reason, in "pending".
Reply bulk_review(Standin& s, const Call& call) {
  auto body = json::from_json<ReviewBody>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "review: " + body.error().display());
  const SeedPerson* signer = call.who;
  if (body->approval) {
    signer = s.person(body->approval->approver_id);
    if (signer == nullptr) return error_reply(422, "VALIDATION", "the approval's approver is not of the branch's staff");
    // An approval written by hand proves nothing: it is honoured only from a terminal the service
    // enrolled, its credential beside it, as a replay's is.
    if (!from_enrolled_terminal(s, call.request)) {
      return error_reply(403, "FORBIDDEN", "a manager's approval is taken only from a terminal of this branch");
    }
  }
  const std::string& note = body->note;
  json::Array resolved, pending, cleared;
  const auto leave = [&](std::int64_t id, std::string reason) {
    json::Value entry{json::Object{}};
    entry.set("id", json::Value(id));
    entry.set("reason", json::Value(std::move(reason)));
    pending.push_back(std::move(entry));
  };
  std::lock_guard lock(s.mu);
  for (const std::int64_t id : body->flag_ids) {
    auto row = s.state->query_optional<std::string, std::optional<std::string>>(
        "SELECT data, reviewed_at FROM review_flags WHERE id = ?", id);
    if (!row) return error_reply(500, "STATE", "state: " + row.error().message);
    if (!*row) {
      leave(id, "no such flag");
      continue;
    }
    const auto flag = json::from_json<api::CachedFlag>(std::get<0>(**row));
    if (!flag) return error_reply(500, "STATE", "state: a flag's row");
    if (!std::get<1>(**row) && !s.holds(*signer, flag->capability)) {
      leave(id, signer->name + " may not clear this: it needs a manager");
      continue;
    }
    if (!std::get<1>(**row)) {
      auto put = s.state->execute("UPDATE review_flags SET reviewed_by = ?, note = ?, reviewed_at = ? WHERE id = ?",
                                  signer->id.to_string(), note, now_text(), id);
      if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
      cleared.push_back(json::Value(id));
    }
    resolved.push_back(json::Value(id));
  }
  // The branch's other terminals hear of it at once: their banners of waiting acts read again.
  if (!cleared.empty()) {
    json::Value data{json::Object{}};
    data.set("flag_ids", json::Value(std::move(cleared)));
    s.events.publish("tills", "till.flags_reviewed", data, s.feed_position());
  }
  json::Value answer{json::Object{}};
  answer.set("resolved", json::Value(std::move(resolved)));
  answer.set("pending", json::Value(std::move(pending)));
  return json_reply(json::to_json(answer));
}

// The branch's settings row (its name and the business's, its tax policy, where it works its
// kitchen tickets, its loyalty programme, its staff drink pool) and the seed's flags, their times moved to the hour
// before the stand-in's first start (their order and gaps kept).
Result<void> feed_seed(Standin& s) {
  json::Value settings{json::Object{}};
  settings.set("id", json::Value(s.org.branch.id.to_string()));
  settings.set("name", json::Value(s.org.branch.name));
  settings.set("org_name", json::Value(s.org.org_name));
  settings.set("kitchen_routing_effective", json::Value(std::string(kDefaultRoutingMode)));
  settings.set("tax_policy", json::to_value(s.org.tax_policy));
  settings.set("loyalty", json::to_value(s.loyalty));
  settings.set("staff_pool", s.staff_pool);
  if (auto r = s.publish_once("branch_settings", s.org.branch.id.to_string(), json::to_json(settings)); !r) return r;
  std::int64_t latest = 0;
  for (const api::CachedFlag& f : s.review_flags) {
    if (auto at = DateTime::parse_rfc3339(f.occurred_at)) latest = std::max(latest, at->unix_millis());
  }
  const std::int64_t shift = now_seconds() * 1000 - 60 * 60 * 1000 - latest;
  for (api::CachedFlag f : s.review_flags) {
    if (auto at = DateTime::parse_rfc3339(f.occurred_at)) f.occurred_at = DateTime::from_unix_millis(at->unix_millis() + shift).to_rfc3339();
    auto put = s.state->execute("INSERT OR IGNORE INTO review_flags (id, data) VALUES (?, ?)", f.id, json::to_json(f));
    if (!put) return fail(VeltoError::internal("state: " + put.error().message));
  }
  return {};
}

constexpr Access kAnyone = Access::anyone;
constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"POST", "/auth/activate-device", kAnyone, &activate},
    {"POST", "/auth/login", kAnyone, &login},
    {"GET", "/auth/authz-keys", kAnyone, &authz_keys},
    {"GET", "/devices/me/authz-snapshot", kAnyone, &authz_snapshot},
    {"GET", "/branches", kAnyone, &branches},
    {"GET", "/branches/{branch}", kAnyone, &branch},
    {"POST", "/staff/attendance/till-punch", kAnyone, &till_punch},
    {"POST", "/auth/staff/refresh", kStaff, &refresh},
    {"GET", "/auth/me", kStaff, &me},
    {"GET", "/auth/permissions", kStaff, &permissions},
    {"GET", "/authz/me", kStaff, &my_authz},
    {"GET", "/orgs/{org}/offline-auth-bundle", kStaff, &offline_bundle},
    {"GET", "/orgs/{org}/modules", kStaff, &modules},
    {"POST", "/devices/register", kStaff, &register_device},
    {"PUT", "/push/token", kStaff, &put_push_token},
    {"DELETE", "/push/token", kStaff, &delete_push_token},
    {"GET", "/staff/branches/{branch}/people", kStaff, &branch_people},
    {"GET", "/authz/flags", kStaff, &review_flags},
    {"POST", "/authz/flags/bulk-review", kStaff, &bulk_review},
    {"POST", "/dev/sessions/end", kAnyone, &end_sessions},
};

}  // namespace auth_area

const Family& auth_devices() {
  static const Family family{.name = "auth and devices", .routes = auth_area::kRoutes, .feed_seed = &auth_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
