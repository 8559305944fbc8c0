/*
 * Talks to the attendance module for the till and turns its answers into kept lists, views and
 * worded errors. The module and people requests go through send_json and store what reads well, so
 * later questions can be answered from the store. The punch is built by hand, sent once and never
 * stored. Its failures pass through punch_refusal, which swaps known refusals for the till's own
 * sentences.
 */
#include "core/staff/attendance_link.h"

#include <algorithm>
#include <array>

#include "api/rest_call.h"
#include "base/json/json.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/net/server_error.h"
#include "core/print/time_format.h"
#include "core/session/session.h"
#include "core/staff/wenra_refusals.h"
#include "core/staff/wenra_text_ops.h"
#include "core/store/store.h"
#include "core/text/catalog.h"

namespace velto::staff {

namespace {

// The punch refusals worded with their times.
constexpr std::array<std::string_view, 13> kPunchCodes = {
    "MODULE_OFF",         "SHIFT_ENDED",        "SHIFT_COVERED",         "OUTSIDE_FENCE",     "NOT_CLOCKED_IN",
    "NOT_AN_EMPLOYEE",    "NOT_YOUR_BRANCH",    "BRANCH_OTHER_ORG",      "CHECKIN_TOO_EARLY", "LOCATION_REQUIRED",
    "BRANCH_NO_LOCATION", "ALREADY_CHECKED_IN", "EMPLOYMENT_NOT_ACTIVE",
};

// The UTF-8 forms of the Unicode white space characters beyond ASCII.
constexpr std::array<std::string_view, 18> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
};

std::string_view trim_unicode_space(std::string_view s) {
  const auto ascii = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  for (bool changed = true; changed && !s.empty();) {
    changed = false;
    if (ascii(s.front())) {
      s.remove_prefix(1);
      changed = true;
      continue;
    }
    if (ascii(s.back())) {
      s.remove_suffix(1);
      changed = true;
      continue;
    }
    for (std::string_view w : kWideSpaces) {
      if (s.starts_with(w)) {
        s.remove_prefix(w.size());
        changed = true;
      } else if (s.ends_with(w)) {
        s.remove_suffix(w.size());
        changed = true;
      }
    }
    if (s.starts_with("\u3000")) {
      s.remove_prefix(3);
      changed = true;
    } else if (s.ends_with("\u3000")) {
      s.remove_suffix(3);
      changed = true;
    }
  }
  return s;
}

// Returns a copy, and nullopt both for a missing member and for one that is not text, so callers
// need one fallback for both.
std::optional<std::string> string_member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

// For the kept list only: text that no longer reads gives an empty list, not an error. A fresh
// answer goes through parse_branch_people, so that its failure is reported.
std::vector<BranchPersonView> people_or_none(std::string_view text) {
  auto people = parse_branch_people(text);
  return people ? std::move(*people) : std::vector<BranchPersonView>{};
}

VeltoError punch_refusal(store::Store& store, std::string_view language, VeltoError error) {
  const auto said = [&](std::string_view key) {
    return VeltoError::validation("", text::catalog_lookup(language, key));
  };
  if (error.kind == ErrorKind::unauthenticated) return said("err.wrong_pin");
  if (error.kind == ErrorKind::forbidden && error.resource() == "TILL_ONLY") return said("staff.err_till_only");
  if (error.kind == ErrorKind::forbidden && error.resource() == "NO_TILL_SESSION") {
    return said("staff.err_no_till_session");
  }
  // `code` is optional and has to be tested before it is read. A code outside the table, or
  // another error kind such as offline, falls through and keeps its kind for the caller.
  if (error.kind == ErrorKind::server && error.code &&
      std::find(kPunchCodes.begin(), kPunchCodes.end(), *error.code) != kPunchCodes.end()) {
    return VeltoError::validation(
        "", explain_refusal_with_times(language, *error.code, error.detail, print::branch_tz(store)));
  }
  return error;
}

}  // namespace

// Each early return comes before the write, so a failure at any step leaves the kept list as it
// was. An empty "modules" array is no failure: it is stored as [] and switches the module off.
void refresh_org_modules(net::NetState& net, store::Store& store, std::string_view org_id) {
  auto body = net::send_json(net, "GET", "/orgs/" + api::urlencode(org_id) + "/modules");
  if (!body) return;
  auto parsed = json::parse(*body);
  if (!parsed) return;
  const json::Value* modules = parsed->find("modules");
  const json::Array* items = modules ? modules->as_array() : nullptr;
  if (!items) return;
  json::Array kept;
  for (const json::Value& item : *items) {
    // Other elements are dropped because till_wenra_on turns down a whole list that holds one.
    if (item.is_string()) kept.push_back(item);
  }
  (void)store.kv_set(kOrgModulesKey, json::to_string(json::Value(std::move(kept))));
}

// Tells "never fetched" from "fetched and off": a kept [] is true here but false in till_wenra_on.
bool has_cached_org_modules(store::Store& store) {
  auto text = store.kv_get(kOrgModulesKey);
  return text && text->has_value();
}

bool till_wenra_on(store::Store& store) {
  auto text = store.kv_get(kOrgModulesKey);
  if (!text || !*text) return false;
  auto parsed = json::parse(**text);
  const json::Array* items = parsed ? parsed->as_array() : nullptr;
  if (!items) return false;
  bool on = false;
  for (const json::Value& item : *items) {
    const std::string* name = item.as_string();
    if (!name) return false;  // not a list of names
    // The loop goes on after a match so that later elements are checked too: ["wenra", 5] gives
    // false.
    on = on || *name == "wenra";
  }
  return on;
}

json::JsonResult<std::vector<BranchPersonView>> parse_branch_people(std::string_view text) {
  return json::from_json<std::vector<BranchPersonView>>(text);
}

Result<std::vector<BranchPersonView>> branch_people(net::NetState& net, store::Store& store,
                                                    const session::SessionSlot& session) {
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto body = net::send_json(net, "GET", "/staff/branches/" + api::urlencode(*branch) + "/people");
  if (body) {
    // A body that does not read is no list: the list kept before stays for the offline road.
    auto people = parse_branch_people(*body);
    if (!people) return fail(VeltoError::internal("decode: " + people.error().display()));
    (void)store.kv_set(kBranchPeopleKey, *body);
    return std::move(*people);
  }
  // Only these two kinds may fall back to the kept list. A refusal such as forbidden is an answer
  // and must reach the caller.
  if (body.error().kind != ErrorKind::offline && body.error().kind != ErrorKind::transient) {
    return fail(std::move(body.error()));
  }
  auto kept = store.kv_get(kBranchPeopleKey);
  // With nothing kept, the caller gets the request's own error, not one about the store.
  if (!kept || !*kept) return fail(std::move(body.error()));
  return people_or_none(**kept);
}

Result<TillPunchView> till_punch(net::NetState& net, store::Store& store, const session::SessionSlot& session,
                                 std::string_view language, std::string_view pin) {
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::string_view typed = trim_unicode_space(pin);
  // Tested after trimming, so a PIN of blanks alone stops here and sends nothing.
  if (typed.empty()) return fail(VeltoError::validation("pin", "enter your PIN"));

  json::Value body{json::Object{}};
  body.set("branch_id", json::Value(*branch));
  body.set("pin", json::Value(typed));
  http::Request request{.method = "POST", .url = net.base_url() + "/staff/attendance/till-punch"};
  request.headers.emplace_back("Content-Type", "application/json");
  // A failed read, a missing key and an empty credential all mean the same: the punch goes out
  // without the header.
  if (auto credential = store.kv_get("device:credential"); credential && *credential && !(*credential)->empty()) {
    request.headers.emplace_back("X-Velto-Device-Token", **credential);
  }
  request.body = json::to_string(body);

  // One send, no token refresh: the answer to a punch is final.
  auto response = net.http_client()->send(std::move(request), net.token());
  if (!response) return fail(punch_refusal(store, language, net::map_transport_error(response.error())));
  // Noted before the status is looked at, so a refused punch also updates the clock.
  net.note_server_clock(*response);
  if (response->status < 200 || response->status > 299) {
    return fail(punch_refusal(store, language, net::classify_api_response(*response)));
  }

  // The status already says the punch was taken, so a body that does not read must not become an
  // error. It turns into null, and the defaults below fill the view.
  const json::Value answer = json::parse(response->body).value_or(json::Value());
  TillPunchView view;
  view.name = string_member(answer, "name").value_or(std::string());
  view.punched = string_member(answer, "punched").value_or("in");
  // Anything but "out" is worded as a clock-in, and the same flag picks the matching time member
  // of "record".
  const bool out = view.punched == "out";
  // Stays empty when the record or its time is missing; the sentence is then filled with an empty
  // time.
  std::string time;
  if (const json::Value* record = answer.find("record")) {
    if (auto at = string_member(*record, out ? "check_out_at" : "check_in_at")) {
      time = print::format_branch_time(store, *at, print::TimeStyle::time, language);
    }
  }
  RefusalArgs args{{"name", view.name}};
  std::string message = text::catalog_lookup(language, out ? "staff.till_clocked_out" : "staff.till_clocked_in");
  // Name first, then time, each over the text as it stands.
  message = fill_placeholders(message, args);
  message = fill_placeholders(message, RefusalArgs{{"time", time}});
  view.message = std::move(message);
  return view;
}

}  // namespace velto::staff

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::staff {
// Two fields match the [id, name] pair form; adding a third to json_fields stops the build here.
static_assert(json::field_count<BranchPersonView>() == 2);
}  // namespace velto::staff
