// The stand-in's routes: every request to its answer (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Turns each request into a reply. handle calls route, which tries method and path against a run
// of checks and either answers from the seeded data or hands over to another method of the class,
// and handle then logs the status. The checks fall into two groups: those before staff_path run
// without asking for a staff token, those after it need a path staff_path accepts and a person
// found by bearer. A new staff route therefore has to be added both to route and to staff_path, or
// it gets a 404.
auto DevCloud::Impl::forbidden(std::string_view resource, std::string_view message) -> Reply {
  json::Value body{json::Object{}};
  body.set("code", json::Value("FORBIDDEN"));
  body.set("resource", json::Value(std::string(resource)));
  body.set("error", json::Value(std::string(message)));
  return json_reply(json::to_json(body), 403);
}

// The first match wins and nearly all paths are compared whole, so another branch's id or a
// trailing slash matches nothing and falls through to a 404.
auto DevCloud::Impl::route(const Request& r) -> Reply {
  const std::string& m = r.method;
  const std::string& p = r.path;
  const std::string org_id = org.org_id.to_string();
  const std::string branch_id = org.branch.id.to_string();
  if (m == "GET" && p == "/health") return json_reply(R"({"status":"ok"})");
  if (m == "POST" && p == "/auth/activate-device") return activate(r);
  if (m == "POST" && p == "/auth/login") return login(r);
  if (m == "GET" && p == "/auth/authz-keys") {
    return json_reply(json::to_json(std::vector<AuthzKey>{{kid, signer.public_key_hex()}}));
  }
  if (m == "GET" && p == "/devices/me/authz-snapshot") return authz_snapshot(r);
  if (m == "GET" && p == "/branches") {
    // Another organisation's id gets an empty list, not an error.
    if (query_value(r.query, "org_id") != org_id) return json_reply("[]");
    return json_reply(json::to_json(std::vector<api::Branch>{org.branch}));
  }
  if (m == "GET" && p == "/branches/" + branch_id) return json_reply(json::to_json(org.branch));
  // A customer's online order, as a person adds one by hand (no staff token: it is not the staff's).
  if (m == "POST" && p == "/delivery-orders") return new_delivery_order(r);
  if (m == "GET" && p == "/realtime/stream") {
    // Held open until the terminal goes or the stand-in stops; nothing is ever sent on it.
    return Reply{.headers = {{"Content-Type", "text/event-stream"}}, .stream = std::make_shared<testing::ReplyStream>()};
  }
  if (m == "POST" && p == "/staff/attendance/till-punch") return till_punch(r);
  // Everything below is the staff's: a token this stand-in gave.
  if (!staff_path(r.path)) return not_found(r);
  const SeedPerson* who = bearer(r);
  // The path was checked first, so an unknown path gets 404 even with no token, and 401 means the
  // path is known. The return here is what lets the routes below dereference who.
  if (who == nullptr) return error_reply(401, "UNAUTHENTICATED", "sign in first");
  if (m == "POST" && p == "/auth/staff/refresh") {
    // The token is placed in the JSON text as it is, so it must hold no character that JSON would
    // need escaped.
    return json_reply(R"({"token":")" + token_for(*who) + "\"}");
  }
  if (m == "GET" && p == "/auth/me") {
    auth::MeReply me;
    me.user = user_of(*who);
    me.tax_policy = org.tax_policy;
    me.require_table_for_orders = false;
    return json_reply(json::to_json(me));
  }
  if (m == "GET" && p == "/auth/permissions") {
    api::AuthPermissionsResponse permissions;
    const api::CapabilitySet caps = caps_of(*who);
    for (const session::CapabilityMeta& row : session::capability_rows()) {
      // Rows without a resource and rights the person lacks are left out, so the list holds only
      // granted entries and never a false one.
      if (row.resource.empty() || !caps.has(row.number)) continue;
      permissions.permissions.push_back({std::string(row.action), true, std::string(row.resource)});
    }
    return json_reply(json::to_json(permissions));
  }
  if (m == "GET" && p == "/authz/me") {
    api::MyAuthz me;
    api::CapabilitySet ask;
    // caps_of fills ask through the pointer, so this has to run before ask is read on the next
    // line.
    me.capabilities = session::caps_to_keys(caps_of(*who, &ask));
    me.ask_manager = session::caps_to_keys(ask);
    me.limits = who->limits;
    me.branch_id = org.branch.id;
    me.epoch = 1;
    me.role_kinds = {std::string(json::enum_word(who->role))};
    me.spec_version = 1;
    me.user_id = who->id;
    return json_reply(json::to_json(me));
  }
  if (m == "GET" && p == "/orgs/" + org_id + "/offline-auth-bundle") {
    api::OfflineAuthBundle bundle;
    // The clock is read in whole seconds, so 1700000000 becomes 1700000000000 and the milliseconds
    // are always zero.
    bundle.generated_at = DateTime::from_unix_millis(now_seconds() * 1000);
    // The secret follows from kid alone: a kid of "k1" gives "lan-k1". With the lan option off the
    // field is left unset.
    if (options.lan) bundle.lan_secret = "lan-" + kid;
    bundle.org_id = org.org_id;
    for (const SeedPerson& s : staff) {
      // at() throws when a person has no entry, so pin_hashes must cover everyone in staff. The
      // values are matched to the row's fields by position.
      bundle.tellers.push_back({true, s.name, pin_hashes.at(s.id.to_string()), std::string(json::enum_word(s.role)), s.id});
    }
    return json_reply(json::to_json(bundle));
  }
  if (m == "GET" && p == "/orgs/" + org_id + "/modules") {
    json::Value modules{json::Object{}};
    modules.set("modules", json::to_value(org.modules));
    return json_reply(json::to_json(modules));
  }
  if (m == "GET" && p == "/staff/branches/" + branch_id + "/people") return branch_people();
  if (m == "POST" && p == "/loyalty/lookup") return loyalty_lookup(r);
  if (m == "POST" && p == "/loyalty/award") return loyalty_award_reply(r, *who);
  if (m == "POST" && p == "/devices/register") return register_device(r);
  // This list and those like it below are kept as finished JSON text and go out without to_json.
  if (m == "GET" && p == "/categories") return json_reply(categories);
  if (m == "GET" && p == "/menu-items") return json_reply(menu_items);
  if (m == "GET" && p == "/addon-items") return json_reply(addon_items);
  if (m == "GET" && p == "/payment-methods") return json_reply(payment_methods);
  if (m == "GET" && p == "/discounts") return json_reply(discounts);
  if (m == "GET" && p == "/catalog/sync") return json_reply(catalog);
  if (m == "GET" && p == "/tills/branches/" + branch_id + "/current") return current_till();
  if (m == "GET" && p == "/orders") return orders_list(r);
  // Dropping the 8 characters of "/orders/" leaves the id, which staff_path has already required
  // to parse as a UUID.
  if (m == "GET" && p.starts_with("/orders/")) return order_by_id(p.substr(8));
  if (m == "GET" && p == "/reports/branches/" + branch_id + "/pos-metrics") return pos_metrics(r);
  // The stand-in raises no review flags: the manager's list is empty, a review of none reviews none.
  if (m == "GET" && p == "/authz/flags") return json_reply("[]");
  if (m == "GET" && p == "/loyalty/settings") return json_reply(loyalty_settings);
  if (m == "GET" && p.starts_with("/open-tickets/")) {
    // mu stays held through the lookup and while the reply is built from the row.
    std::lock_guard lock(mu);
    auto row = latest_row(std::string(store::row::open_ticket), p.substr(14));
    return row ? json_reply(*row) : error_reply(404, "NOT_FOUND", "no open ticket " + p.substr(14));
  }
  // The stand-in keeps no customer's addresses.
  if (m == "GET" && p.starts_with("/customers/") && p.ends_with("/addresses")) return json_reply("[]");
  if (m == "GET" && p == "/delivery/settings") {
    std::lock_guard lock(mu);
    return json_reply(json::to_json(delivery_settings));
  }
  if (m == "POST" && p == "/delivery/accepting") return delivery_accepting(r);
  // No method is tested here, so delivery_route gets every one and has to answer those it does not
  // serve. The rest of the path is not checked as an id either, and may be empty.
  if (p.starts_with("/delivery-orders/")) return delivery_route(r, p.substr(17), *who);
  if (m == "POST" && p == "/authz/flags/bulk-review") return json_reply(R"({"reviewed":0})");
  if (m == "GET" && p == "/kitchen/routing-mode") {
    return json_reply(R"({"effective":")" + std::string(kRoutingMode) + R"(","mode":")" + std::string(kRoutingMode) + "\"}");
  }
  if (m == "GET" && p == "/kitchen/stations") return json_reply("[]");
  if (m == "GET" && p == "/floor/sections") return json_reply(floor_sections);
  if (m == "GET" && p == "/floor/tables") return json_reply(floor_tables);
  if (m == "GET" && p.starts_with("/floor/tables/") && p.ends_with("/history")) {
    // 14 is the length of "/floor/tables/" and 8 that of "/history". "/floor/tables/T%201/history"
    // has 27 characters, so 5 are kept, "T%201", which decodes to "T 1".
    return table_history(r, percent_decoded(p.substr(14, p.size() - 14 - 8)));
  }
  if (m == "POST" && p == "/sync/replay") return replay(r);
  if (m == "POST" && p == "/sync/pull") return pull(r);
  // Reached by a signed-in person whose path is known but whose method is not, such as GET on
  // /sync/pull: the answer is 404, not 405.
  return not_found(r);
}

auto DevCloud::Impl::not_found(const Request& r) -> Reply {
  return error_reply(404, "NOT_FOUND", "the stand-in does not know " + r.method + " " + r.path);
}

// Looks at the path only, never the method.
auto DevCloud::Impl::staff_path(const std::string& p) const -> bool {
  // Built once and shared by later calls, so it can hold only fixed paths; those with the
  // organisation's or branch's id are put together on each call.
  static const std::vector<std::string> kPaths = {"/auth/staff/refresh", "/auth/me",
                                                  "/auth/permissions",   "/authz/me",
                                                  "/devices/register",   "/categories",
                                                  "/menu-items",         "/addon-items",
                                                  "/payment-methods",    "/discounts",
                                                  "/catalog/sync",       "/kitchen/routing-mode",
                                                  "/kitchen/stations",   "/floor/sections",
                                                  "/floor/tables",       "/sync/replay",
                                                  "/sync/pull",          "/orders",
                                                  "/authz/flags",        "/authz/flags/bulk-review",
                                                  "/delivery/settings",  "/delivery/accepting",
                                                  "/loyalty/settings",   "/loyalty/lookup",
                                                  "/loyalty/award"};
  const std::string org_prefix = "/orgs/" + org.org_id.to_string() + "/";
  // Ids of orders, open tickets and customers must parse as UUIDs, so "/orders/abc" is refused
  // before any token is looked at. For a customer the id is what remains without the 11 characters
  // of "/customers/" and the 10 of "/addresses".
  return std::find(kPaths.begin(), kPaths.end(), p) != kPaths.end() || p == org_prefix + "offline-auth-bundle" ||
         p == org_prefix + "modules" || p == "/tills/branches/" + org.branch.id.to_string() + "/current" ||
         p == "/staff/branches/" + org.branch.id.to_string() + "/people" ||
         p == "/reports/branches/" + org.branch.id.to_string() + "/pos-metrics" ||
         p.starts_with("/delivery-orders/") || (p.starts_with("/floor/tables/") && p.ends_with("/history")) ||
         (p.starts_with("/open-tickets/") && Uuid::parse(p.substr(14)).has_value()) ||
         (p.starts_with("/customers/") && p.ends_with("/addresses") &&
          Uuid::parse(p.substr(11, p.size() - 11 - 10)).has_value()) ||
         (p.starts_with("/orders/") && Uuid::parse(p.substr(8)).has_value());
}

// The log line needs the reply's status, so it comes after route; if route throws, nothing is
// logged. A held-open stream is logged when it is handed back, not when it ends.
auto DevCloud::Impl::handle(const Request& r) -> Reply {
  Reply reply = route(r);
  log(r, reply.status);
  return reply;
}

}  // namespace velto::devcloud
