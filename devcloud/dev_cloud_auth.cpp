// The stand-in's sign-in and enrolment, its tokens and signed snapshot, and the seed's rows in its
// feed (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

auto DevCloud::Impl::log(const Request& r, int status) const -> void {
  std::string key = "-";
  if (auto header = r.header("Idempotency-Key")) key = *header;
  // A replayed command carries its key in the body, so that key replaces the header's. A body that
  // does not parse leaves the header's key, or the dash, in place.
  if (r.path == "/sync/replay") {
    if (auto body = json::from_json<json::Value>(r.body)) key = command_key(*body);
  }
  const std::string line = r.method + " " + r.path + " " + std::to_string(status) + " " + key;
  if (options.log) {
    options.log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// Scans the staff list and compares ids as text. The pointer refers to an element of staff, so it
// holds only while that list is left unchanged. An unknown id gives null, which callers must
// handle.
auto DevCloud::Impl::person(std::string_view id) const -> const SeedPerson* {
  for (const SeedPerson& p : staff) {
    if (p.id.to_string() == id) return &p;
  }
  return nullptr;
}

// Finds who is calling by looking up the whole token in the tokens table. Null covers a missing
// header, another scheme, an unknown token, a failed query and a user id that is no longer in
// staff.
auto DevCloud::Impl::bearer(const Request& r) -> const SeedPerson* {
  auto header = r.header("Authorization");
  if (!header || !header->starts_with("Bearer ")) return nullptr;
  std::lock_guard lock(mu);
  // The prefix "Bearer " is 7 characters long, so substr(7) leaves just the token that token_for
  // stored.
  auto found = state->query_optional<std::string>("SELECT user_id FROM tokens WHERE token = ?", header->substr(7));
  return found && *found ? person(**found) : nullptr;
}

// Makes a token of three dot-separated parts and records whose it is. Only the middle part varies:
// it holds the person's id, an expiry 12 * 3600 = 43200 seconds from now, and a random id that
// keeps two tokens for one person in the same second distinct. Takes mu itself for the insert.
auto DevCloud::Impl::token_for(const SeedPerson& p) -> std::string {
  const std::string claims = R"({"sub":")" + p.id.to_string() + R"(","exp":)" + std::to_string(now_seconds() + 12 * 3600) +
                             R"(,"jti":")" + Uuid::v4().to_string() + "\"}";
  std::string token = "eyJhbGciOiJFZERTQSJ9." + base64url(claims) + ".ZGV2Y2xvdWQ";
  std::lock_guard lock(mu);
  // Kept in the state, so a terminal's session outlives a restart of the stand-in.
  (void)state->execute("INSERT OR REPLACE INTO tokens (token, user_id) VALUES (?, ?)", token, p.id.to_string());
  return token;
}

auto DevCloud::Impl::user_of(const SeedPerson& p) const -> api::UserPublic {
  api::UserPublic u;
  u.branch_id = org.branch.id;
  if (p.email) u.email = *p.email;
  u.id = p.id;
  u.is_active = true;
  u.name = p.name;
  u.org_id = org.org_id;
  u.role = p.role;
  return u;
}

// Works out a person's capabilities from the role's defaults. Someone who may not refund alone
// loses the refund capabilities from the result; those a manager can approve are added to
// ask_manager instead. Pass null when that second set is not wanted.
auto DevCloud::Impl::caps_of(const SeedPerson& p, api::CapabilitySet* ask_manager) const -> api::CapabilitySet {
  api::CapabilitySet caps;
  for (const session::CapabilityMeta& row : session::capability_rows()) {
    // default_roles is a bit mask, so a zero result means the role does not have this capability
    // by default.
    if ((row.default_roles & role_bit(p.role)) == 0) continue;
    if (!p.refund_alone && refund_capability(row)) {
      if (ask_manager != nullptr && row.approvable) ask_manager->add(row.number);
      continue;
    }
    caps.add(row.number);
  }
  return caps;
}

// Turns the seed's limits, keyed by capability name, into limits keyed by capability number. A
// name that find_capability does not know is skipped. An absent bound stays absent rather than
// becoming 0, and an absent own flag counts as false.
auto DevCloud::Impl::limits_of(const SeedPerson& p) -> std::map<std::uint16_t, api::Limits> {
  const auto bound = [](const json::Maybe<std::int64_t>& v) {
    return v.has_value() ? std::optional<std::int64_t>(v.value()) : std::nullopt;
  };
  std::map<std::uint16_t, api::Limits> out;
  for (const auto& [key, l] : p.limits) {
    const session::CapabilityMeta* row = session::find_capability(key);
    if (row == nullptr) continue;
    out[row->number] = api::Limits{bound(l.max_amount), bound(l.max_percent), bound(l.max_value),
                                   bound(l.max_age_minutes), l.own.has_value() && l.own.value()};
  }
  return out;
}

// Answers both kinds of sign-in, by e-mail and by PIN. token_for and till_open each lock mu for
// themselves, one after the other, so this runs without the lock held.
auto DevCloud::Impl::login_reply(const SeedPerson& p) -> std::string {
  auth::LoginReply reply;
  reply.token = token_for(p);
  reply.user = user_of(p);
  reply.currency_code = org.currency_code;
  reply.tax_rate = org.tax_policy.tax_rate;
  reply.tax_policy = org.tax_policy;
  reply.require_table_for_orders = false;
  // The open till is reported only to its own teller. Anyone else who signs in gets a reply
  // without open_till, even while the till is open.
  if (till && till->teller == p.id && till_open()) {
    api::TillBrief brief;
    brief.branch_id = org.branch.id;
    brief.id = till->id;
    brief.opened_at = till->opened_at;
    brief.teller_id = p.id;
    brief.teller_name = p.name;
    reply.open_till = brief;
  }
  return json::to_json(reply);
}

// Judges the seed's till by its newest row in the feed, not by the seed, so a later row with
// status "closed" counts. No till, no row or a row that does not parse all read as not open.
auto DevCloud::Impl::till_open() -> bool {
  if (!till) return false;
  std::lock_guard lock(mu);
  auto row = latest_row("till", till->id.to_string());
  if (!row) return false;
  auto record = json::from_json<api::TillRecord>(*row);
  return record && record->status == "open";
}

// The feed keeps every version of a record, and the highest seq is the current one. A failed query
// looks the same as no row. No lock is taken here; till_open and publish_seed hold mu around the
// call.
auto DevCloud::Impl::latest_row(const std::string& type, const std::string& id) -> std::optional<std::string> {
  auto row = state->query_optional<std::string>(
      "SELECT data FROM feed WHERE type = ? AND id = ? ORDER BY seq DESC LIMIT 1", type, id);
  return row && *row ? std::optional<std::string>(**row) : std::nullopt;
}

// Appends a version to the feed and returns its sequence number. Publishing text identical to the
// newest version adds nothing and returns the existing number. The comparison is of exact text, so
// the same fields in another order count as a change. Without a type, a row of nulls is added,
// which still uses up a number.
auto DevCloud::Impl::publish(const std::optional<std::string>& type, const std::string& id, const std::string& data) -> Result<std::int64_t> {
  if (type) {
    if (auto last = latest_row(*type, id); last && *last == data) {
      auto seq = state->query_one<std::int64_t>("SELECT MAX(seq) FROM feed WHERE type = ? AND id = ?", *type, id);
      if (!seq) return fail(VeltoError::internal("state: " + seq.error().message));
      return *seq;
    }
    auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (?, ?, ?)", *type, id, data);
    if (!put) return fail(VeltoError::internal("state: " + put.error().message));
  } else {
    auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (NULL, NULL, NULL)");
    if (!put) return fail(VeltoError::internal("state: " + put.error().message));
  }
  // The row id is returned as the sequence number, so this relies on seq being the feed table's
  // row id.
  return state->last_insert_rowid();
}

// Builds the feed's first version of the seed's till. The status is written as "open" without
// looking at the feed, so use till_open to learn the present state. A teller missing from staff
// gets an empty name.
auto DevCloud::Impl::till_record(const SeedTill& t) const -> api::TillRecord {
  api::TillRecord r;
  r.id = t.id.to_string();
  r.branch_id = org.branch.id.to_string();
  r.branch_name = org.branch.name;
  r.teller_id = t.teller.to_string();
  const SeedPerson* teller = person(r.teller_id);
  r.teller_name = teller ? teller->name : "";
  r.status = "open";
  r.opening_cash = t.opening_cash;
  r.opened_at = t.opened_at.to_rfc3339();
  r.timezone = org.branch.timezone;
  r.verification = "server";
  return r;
}

// Puts the seed's rows into the feed under one hold of mu, stopping at the first failure. Rows
// written before a failure stay, and a further run skips them and carries on with the rest.
auto DevCloud::Impl::publish_seed() -> Result<void> {
  std::lock_guard lock(mu);
  // Checks for the id alone, not for equal text as publish does. A record that changed after the
  // first start, such as a closed till, is therefore not put back to its seed version on a
  // restart.
  auto once = [&](const std::string& type, const std::string& id, const std::string& data) -> Result<void> {
    if (latest_row(type, id)) return {};
    auto seq = publish(type, id, data);
    if (!seq) return fail(seq.error());
    return {};
  };
  for (const api::OrgPaymentMethod& m : payment_rows) {
    if (auto r = once("payment_method", m.id.to_string(), json::to_json(m)); !r) return r;
  }
  for (const api::Discount& d : discount_rows) {
    if (auto r = once("discount", d.id.to_string(), json::to_json(d)); !r) return r;
  }
  for (const menu::FullAddon& a : addon_rows) {
    if (auto r = once("addon_item", a.id.to_string(), json::to_json(a)); !r) return r;
  }
  for (const tables::SectionWire& f : floor_rows.sections) {
    if (auto r = once("floor_section", f.id, json::to_json(f)); !r) return r;
  }
  for (const tables::TableWire& t : floor_rows.tables) {
    if (auto r = once("floor_table", t.id, json::to_json(t)); !r) return r;
  }
  for (const rules::DealView& d : deal_rows) {
    json::Value row = json::to_value(d);
    // The translations are not part of the deal itself, so they are added to its JSON value before
    // it is turned into text.
    if (auto t = deal_translations.find(d.id); t != deal_translations.end()) row.set("name_translations", t->second);
    if (auto r = once("deal_rule", d.id, json::to_json(row)); !r) return r;
  }
  for (const json::Value& i : ingredient_rows) {
    // Each ingredient is raw JSON, and its "id" must be present and a string, because both
    // pointers are dereferenced directly.
    if (auto r = once("ingredient", *i.find("id")->as_string(), json::to_json(i)); !r) return r;
  }
  if (till) {
    if (auto r = once("till", till->id.to_string(), json::to_json(till_record(*till))); !r) return r;
  }
  // The seed's online orders came in over the quarter hour before the stand-in first started:
  // their times move by one offset, so their order and the gaps between their steps stay.
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const api::DeliveryOrder& o : delivery_seed) earliest = std::min(earliest, o.created_at.unix_millis());
  // If the earliest order was created at 10:00 and the first start is at 18:30, the shift is 8 h
  // 15 min: that order moves to 18:15 and one from 10:05 to 18:20. With no orders, earliest keeps
  // its maximum and the shift goes unused. A restart computes another shift, but once() keeps the
  // rows already there.
  const std::int64_t shift = now_seconds() * 1000 - 15 * 60 * 1000 - earliest;
  const auto moved = [&](const DateTime& t) { return DateTime::from_unix_millis(t.unix_millis() + shift); };
  const auto moved_maybe = [&](json::Maybe<DateTime>& t) {
    if (t.has_value()) t = moved(t.value());
  };
  // The loop takes each order by value, so the times are moved on a copy and delivery_seed keeps
  // its own. Steps an order has not reached have no time and stay empty.
  for (api::DeliveryOrder o : delivery_seed) {
    o.created_at = moved(o.created_at);
    o.updated_at = moved(o.updated_at);
    for (json::Maybe<DateTime>* t : {&o.confirmed_at, &o.preparing_at, &o.ready_at, &o.out_for_delivery_at}) moved_maybe(*t);
    if (auto r = once("delivery", o.id.to_string(), delivery_text(o)); !r) return r;
  }
  // The branch's settings: its name and the business's, its tax policy and where it works its kitchen tickets (at
  // the till: the one machine shows the kitchen board).
  json::Value settings{json::Object{}};
  settings.set("id", json::Value(org.branch.id.to_string()));
  settings.set("name", json::Value(org.branch.name));
  settings.set("org_name", json::Value(org.org_name));
  settings.set("kitchen_routing_effective", json::Value(std::string(kRoutingMode)));
  settings.set("tax_policy", json::to_value(org.tax_policy));
  settings.set("loyalty", json::to_value(loyalty));
  if (auto r = once("branch_settings", org.branch.id.to_string(), json::to_json(settings)); !r) return r;
  return {};
}

// An e-mail in the body settles which way to sign in: if it fails, the PIN is not tried. Otherwise
// a PIN is required and the branch, when given, is checked before it.
auto DevCloud::Impl::login(const Request& r) -> Reply {
  auto body = json::from_json<LoginBody>(r.body);
  if (!body) return error_reply(422, "VALIDATION", "login body: " + body.error().display());
  if (body->email) {
    for (const SeedPerson& p : staff) {
      // Both the seed person and the request must have a password, so a person seeded without one
      // cannot sign in by e-mail.
      if (p.email && *p.email == *body->email && p.password && body->password && *p.password == *body->password) {
        return json_reply(login_reply(p));
      }
    }
    return error_reply(401, "INVALID_CREDENTIALS", "e-mail or password not recognised");
  }
  if (!body->pin) return error_reply(422, "VALIDATION", "pin is required");
  if (body->branch_id && *body->branch_id != org.branch.id.to_string()) {
    return error_reply(403, "PIN_WRONG_BRANCH", "You can't sign in at a till in this branch");
  }
  for (const SeedPerson& p : staff) {
    if (p.pin != *body->pin) continue;
    // A name tells apart people who share a PIN. When it is absent or empty, the first person in
    // staff order with that PIN is signed in.
    if (body->name && !body->name->empty() && *body->name != p.name) continue;
    return json_reply(login_reply(p));
  }
  return error_reply(401, "INVALID_PIN", "PIN not recognized.");
}

// Builds and signs the list of staff and their rights for one device. It is valid for 7 * 24 *
// 3600 = 604800 seconds from its issue.
auto DevCloud::Impl::snapshot(std::string_view device_id) const -> std::string {
  api::SnapshotBody body;
  body.v = 1;
  body.spec_version = 1;
  body.org_id = org.org_id.to_string();
  body.branch_id = org.branch.id.to_string();
  body.device_id = std::string(device_id);
  body.org_epoch = 1;
  body.issued_at = now_seconds();
  body.expires_at = body.issued_at + 7 * 24 * 3600;
  for (const SeedPerson& p : staff) {
    api::SnapshotUser user;
    user.user_id = p.id.to_string();
    user.name = p.name;
    user.legacy_role = std::string(json::enum_word(p.role));
    user.active = true;
    // One call fills two sets: the returned capabilities, and through the pointer those that need
    // a manager's approval.
    user.eff.caps = caps_of(p, &user.eff.ask_manager);
    user.eff.limits = limits_of(p);
    user.eff.kinds = role_bit(p.role);
    body.users.push_back(std::move(user));
  }
  const std::string payload = api::build_authz_snapshot_payload(body);
  // The signature covers the payload with its leading tag, while the reply carries the body
  // without it, so a reader must put the tag back before verifying. The body is cut from the
  // signed text rather than written out again, which keeps its bytes the same.
  return R"({"kid":")" + kid + R"(","body":)" + payload.substr(api::kSnapshotSigningTag.size()) + R"(,"sig":")" +
         signer.sign_hex(payload) + "\"}";
}

auto DevCloud::Impl::authz_snapshot(const Request& r) -> Reply {
  auto device = r.header("X-Velto-Device");
  auto token = r.header("X-Velto-Device-Token");
  if (!device || !token) return error_reply(401, "DEVICE_UNKNOWN", "device credential required");
  std::lock_guard lock(mu);
  auto known = state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *token);
  if (!known || !*known) return error_reply(401, "DEVICE_UNKNOWN", "device credential not recognised");
  // The snapshot is made out to the device id stored beside the token. It runs with mu held, which
  // works because snapshot takes no lock.
  return json_reply(snapshot(**known));
}

// Trades the activation code for a new device token, which authz_snapshot later looks up. The lock
// covers just the write, and the token is returned only once it has been stored.
auto DevCloud::Impl::activate(const Request& r) -> Reply {
  auto body = json::from_json<api::ActivateDeviceRequest>(r.body);
  if (!body) return error_reply(422, "VALIDATION", "activation body: " + body.error().display());
  if (body->code != org.activation_code) return error_reply(404, "NOT_FOUND", "activation code not valid");
  const std::string token = "devtok-" + Uuid::v4().to_string();
  {
    std::lock_guard lock(mu);
    auto put = state->execute("INSERT OR REPLACE INTO devices (device_id, token, code) VALUES (?, ?, ?)", body->device_id,
                              token, body->device_code);
    if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  }
  return json_reply(json::to_json(ActivationReply{org.branch.id.to_string(), org.branch.name, token}));
}

// Stores nothing: the reply repeats the request's fields with the organisation's id added, and
// both seen times set to the present.
auto DevCloud::Impl::register_device(const Request& r) -> Reply {
  auto body = json::from_json<api::RegisterDeviceRequest>(r.body);
  if (!body) return error_reply(422, "VALIDATION", "register body: " + body.error().display());
  api::Device device;
  device.app_version = body->app_version;
  device.branch_id = body->branch_id;
  device.code = body->code;
  device.id = body->id;
  device.kind = body->kind;
  device.org_id = org.org_id;
  device.platform = body->platform;
  device.first_seen_at = device.last_seen_at = DateTime::from_unix_millis(now_seconds() * 1000);
  return json_reply(json::to_json(device));
}

// Prepares the form for opening a till. The suggested cash is the branch's standard float, or 0
// without one. Unlike the sign-in reply, this reports an open till whoever its teller is.
auto DevCloud::Impl::current_till() -> Reply {
  api::TillPreFill fill;
  fill.suggested_opening_cash = static_cast<std::int32_t>(org.branch.standard_float.has_value() ? org.branch.standard_float.value() : 0);
  if (till && till_open()) {
    const SeedPerson* teller = person(till->teller.to_string());
    api::TillBrief brief;
    brief.branch_id = org.branch.id;
    brief.id = till->id;
    brief.opened_at = till->opened_at;
    brief.teller_id = till->teller;
    brief.teller_name = teller ? teller->name : "";
    fill.open_at_branch = std::vector<api::TillBrief>{brief};
  }
  return json_reply(json::to_json(fill));
}

}  // namespace velto::devcloud
