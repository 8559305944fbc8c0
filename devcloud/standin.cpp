/*
 * Matches request paths to route patterns, reads replayed commands with their 422 refusals,
 * answers what a member of staff may do, and keeps the changefeed in the SQLite state. The feed is
 * append-only here: a change inserts a new version with a higher sequence, and readers take the
 * highest sequence of a type and id. bearer, note_contact and till_open lock `mu` themselves, so a
 * caller already holding it would deadlock on the plain std::mutex. latest_row, latest_rows and
 * the publish methods take no lock and rely on their caller's. The helpers at the end build
 * replies and decode queries.
 */
#include "devcloud/standin.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/tills.h"
#include "base/sqlite/transaction.h"
#include "core/session/capability_catalogue.h"

namespace velto::devcloud::standin {

// Takes one segment off both texts per turn, so they must run out together: "/tills/{till}/report"
// takes "/tills/7/report" with till = "7", but not "/tills/7" or "/tills/7/report/". After a false
// answer `params` may still hold segments captured before the mismatch, so read it only after
// true.
bool route_matches(std::string_view pattern, std::string_view path, PathParams* params) {
  if (params != nullptr) params->clear();
  while (!pattern.empty() || !path.empty()) {
    if (pattern.empty() || path.empty() || pattern.front() != '/' || path.front() != '/') return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    // With no further slash, find gives npos and substr takes the whole rest, which is how the
    // last segment is read.
    const std::string_view want = pattern.substr(0, pattern.find('/'));
    const std::string_view got = path.substr(0, path.find('/'));
    pattern.remove_prefix(want.size());
    path.remove_prefix(got.size());
    // The size test leaves a bare "{}" as literal text, since it has no name to store under.
    if (want.size() > 2 && want.front() == '{' && want.back() == '}') {
      // An empty segment never fills a name, so "/tills//report" does not match with an empty
      // till.
      if (got.empty()) return false;
      if (params != nullptr) params->emplace(std::string(want.substr(1, want.size() - 2)), percent_decoded(got));
    } else if (want != got) {
      return false;
    }
  }
  return true;
}

// Returns a reference, so the fallback is a static string that outlives the call; a reference to a
// local would dangle.
const std::string& Call::param(std::string_view name) const {
  static const std::string none;
  const auto found = params.find(name);
  return found != params.end() ? found->second : none;
}

const json::Value& Command::req() const {
  static const json::Value none{json::Object{}};
  return request != nullptr ? *request : none;
}

// A text in the body wins, even an empty one. A body member that is missing or not text falls
// through to the request, when there is one.
std::string Command::text(std::string_view name) const {
  const json::Value* v = body.find(name);
  if ((v == nullptr || !v->as_string()) && request != nullptr) v = request->find(name);
  return v && v->as_string() ? *v->as_string() : "";
}

// The alias is looked at only when `name` is missing altogether. A `name` that is present but
// empty or not text is refused at once, and the refusal quotes whichever key was found.
std::optional<Reply> read_subject(Command& c, std::string_view what, std::string_view name, std::string_view alias) {
  const json::Value* v = c.body.find(name);
  std::string_view key = name;
  if (v == nullptr && !alias.empty()) {
    v = c.body.find(alias);
    key = alias;
  }
  if (v == nullptr) return error_reply(422, "VALIDATION", std::string(what) + ": missing field `" + std::string(name) + "`");
  if (v->as_string() == nullptr || v->as_string()->empty()) {
    return error_reply(422, "VALIDATION", std::string(what) + ": `" + std::string(key) + "` names no record");
  }
  c.subject = *v->as_string();
  return std::nullopt;
}

// With `request` null, req() gives the empty object and text() looks at the body alone, so a
// "request" the terminal sent anyway is not consulted through them.
void read_no_request(Command& c) {
  c.read = json::Value{json::Object{}};
  c.request = nullptr;
  c.out = json::Value{json::Object{}};
}

// Stops at the first bad figure, in line order. A missing price passes and so does a price of 0;
// an add-on without a quantity counts as one unit.
std::optional<Reply> refusal_of_lines(std::string_view what, const std::vector<api::OrderItemInput>& items) {
  const auto refused = [&](std::string_view words) { return error_reply(422, "VALIDATION", std::string(what) + ": " + std::string(words)); };
  for (const api::OrderItemInput& line : items) {
    if (line.quantity < 1) return refused("a line holds at least one unit");
    if (line.unit_price.has_value() && line.unit_price.value() < 0) return refused("a line's price can't be below zero");
    for (const api::AddonInput& addon : line.addons.value_or(std::vector<api::AddonInput>{})) {
      if (addon.quantity.value_or(1) < 1) return refused("an add-on holds at least one unit");
      if (addon.unit_price.has_value() && addon.unit_price.value() < 0) return refused("an add-on's price can't be below zero");
    }
  }
  return std::nullopt;
}

// Missing units and 0 units both pass; only a negative count is refused.
std::optional<Reply> refusal_of_redemptions(std::string_view what,
                                            const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions) {
  for (const api::LoyaltyRedemptionInput& r : redemptions.value_or(std::vector<api::LoyaltyRedemptionInput>{})) {
    if (r.units.has_value() && r.units.value() < 0) {
      return error_reply(422, "VALIDATION", std::string(what) + ": a reward can't be redeemed a negative number of times");
    }
  }
  return std::nullopt;
}

std::optional<Reply> refusal_below_zero(std::string_view what, std::string_view figure, const json::Maybe<std::int32_t>& value) {
  if (!value.has_value() || value.value() >= 0) return std::nullopt;
  return error_reply(422, "VALIDATION", std::string(what) + ": " + std::string(figure) + " can't be below zero");
}

// parse_role gives a bit position, so position 2 becomes the mask 4. A role the catalogue does not
// know gives 0, which overlaps no row's default roles, and caps_of then grants nothing.
std::uint8_t role_bit(api::UserRole role) {
  const auto bit = session::parse_role(json::enum_word(role));
  return bit ? static_cast<std::uint8_t>(1u << *bit) : 0;
}

namespace state_area {

// Reading refunds is left out, so someone who needs approval to refund can still look at refunds.
bool refund_capability(const session::CapabilityMeta& row) { return row.key.starts_with("refunds.") && row.key != "refunds.read"; }

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace state_area

// The pointer is into `staff`, so it holds only while that vector is left unchanged.
const SeedPerson* Standin::person(std::string_view id) const {
  for (const SeedPerson& p : staff) {
    if (p.id.to_string() == id) return &p;
  }
  return nullptr;
}

// 7 is the length of "Bearer ". A failed query, an unknown token and a token whose user is not in
// `staff` all come back as null.
const SeedPerson* Standin::bearer(const Request& r) {
  auto header = r.header("Authorization");
  if (!header || !header->starts_with("Bearer ")) return nullptr;
  std::lock_guard lock(mu);
  auto found = state->query_optional<std::string>("SELECT user_id FROM tokens WHERE token = ?", header->substr(7));
  return found && *found ? person(**found) : nullptr;
}

// `contact_minute` spares the database: further requests in the same minute from the same person
// and device return before the insert. Seconds 120 to 179 are all minute 2.
void Standin::note_contact(const SeedPerson& who, const Request& r) {
  // A terminal names itself by its LAN device id; a longer text names none the stand-in keeps.
  std::string device = r.header("X-Velto-Device").value_or("");
  if (device.size() > 64) device.clear();
  const std::int64_t minute = now_seconds() / 60;
  std::lock_guard lock(mu);
  std::int64_t& noted = contact_minute[{who.id.to_string(), device}];
  if (noted == minute) return;
  auto put = state->execute("INSERT OR IGNORE INTO contacts (user_id, device, minute) VALUES (?, ?, ?)",
                            who.id.to_string(), device, minute);
  // Remembered only after the insert succeeded, so a failed write is tried again on the next
  // request instead of being skipped for the rest of the minute.
  if (put) noted = minute;
}

// Starts from the rows whose default roles include this role. For someone with `refund_alone`
// false, a refund row goes to `ask_manager` if it is approvable, and otherwise into neither set.
api::CapabilitySet Standin::caps_of(const SeedPerson& p, api::CapabilitySet* ask_manager) const {
  api::CapabilitySet caps;
  for (const session::CapabilityMeta& row : session::capability_rows()) {
    if ((row.default_roles & role_bit(p.role)) == 0) continue;
    if (!p.refund_alone && state_area::refund_capability(row)) {
      if (ask_manager != nullptr && row.approvable) ask_manager->add(row.number);
      continue;
    }
    caps.add(row.number);
  }
  return caps;
}

// Number 0 stands for a key the catalogue does not have, and is answered as not held. A capability
// that only a manager's approval would open also answers false, as `ask_manager` is not passed on.
bool Standin::holds(const SeedPerson& p, std::string_view capability) const {
  const std::uint16_t number = session::parse_capability(capability);
  return number != 0 && caps_of(p).has(number);
}

// A bound the seed leaves out stays empty instead of becoming 0, which would read as a limit of
// nothing. A missing `own` counts as false.
std::map<std::uint16_t, api::Limits> Standin::limits_of(const SeedPerson& p) const {
  const auto bound = [](const json::Maybe<std::int64_t>& v) {
    return v.has_value() ? std::optional<std::int64_t>(v.value()) : std::nullopt;
  };
  std::map<std::uint16_t, api::Limits> out;
  for (const auto& [key, l] : p.limits) {
    const session::CapabilityMeta* row = session::find_capability(key);
    if (row == nullptr) continue;  // the seed's keys were checked when it was read
    out[row->number] = api::Limits{bound(l.max_amount), bound(l.max_percent), bound(l.max_value),
                                   bound(l.max_age_minutes), l.own.has_value() && l.own.value()};
  }
  return out;
}

// One call to caps_of fills both sets, so the held and the askable capabilities come from the same
// pass and cannot disagree.
session::PolicyContext Standin::policy_of(const SeedPerson& p) const {
  session::PolicyContext context;
  context.caps = caps_of(p, &context.ask_manager);
  context.limits = limits_of(p);
  context.kinds = role_bit(p.role);
  return context;
}

// Ids are compared exactly and names without regard to ASCII case; the first match in the seed's
// order wins.
const api::OrgPaymentMethod* Standin::payment_method(const std::string& method) const {
  for (const api::OrgPaymentMethod& m : payment_rows) {
    if (m.id.to_string() == method || state_area::lower(m.name) == state_area::lower(method)) return &m;
  }
  return nullptr;
}

// The configured method is asked first, so its own is_cash decides even when it is named "Cash";
// the bare word counts only when no method matches.
json::Maybe<bool> Standin::cash_flag(const std::string& method) const {
  if (const api::OrgPaymentMethod* m = payment_method(method)) return m->is_cash;
  if (state_area::lower(method) == "cash") return true;
  return json::Maybe<bool>::absent();
}

// No till in the seed, no version in the feed and a record that does not read all count as not
// open.
bool Standin::till_open() {
  if (!till) return false;
  std::lock_guard lock(mu);
  auto row = latest_row("till", till->id.to_string());
  if (!row) return false;
  auto record = json::from_json<api::TillRecord>(*row);
  return record && record->status == "open";
}

// A failed query looks the same as a row that was never fed: both give none.
std::optional<std::string> Standin::latest_row(const std::string& type, const std::string& id) {
  auto row = state->query_optional<std::string>(
      "SELECT data FROM feed WHERE type = ? AND id = ? ORDER BY seq DESC LIMIT 1", type, id);
  return row && *row ? std::optional<std::string>(**row) : std::nullopt;
}

// The inner query keeps each id's highest sequence. With a at 1, b at 2 and a again at 3, the
// answer is b then a: a changed row moves to the end. Data that is not a JSON object is left out.
std::vector<json::Value> Standin::latest_rows(std::string_view type) {
  std::vector<json::Value> out;
  auto rows = state->query_all<std::string>(
      "SELECT data FROM feed f WHERE type = ? AND seq = "
      "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq",
      std::string(type));
  if (!rows) return out;
  for (const std::string& data : *rows) {
    if (auto v = json::from_json<json::Value>(data); v && v->is_object()) out.push_back(std::move(*v));
  }
  return out;
}

// Sameness is a comparison of the stored text, so the same members in another order make a new
// version. A typed version takes two inserts, and this method opens no transaction around them;
// publish_all does for its rows.
Result<std::int64_t> Standin::publish(const std::optional<std::string>& type, const std::string& id, const std::string& data) {
  if (type) {
    if (auto last = latest_row(*type, id); last && *last == data) {
      auto seq = state->query_one<std::int64_t>("SELECT MAX(seq) FROM feed WHERE type = ? AND id = ?", *type, id);
      if (!seq) return fail(VeltoError::internal("state: " + seq.error().message));
      return *seq;
    }
    auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (?, ?, ?)", *type, id, data);
    if (!put) return fail(VeltoError::internal("state: " + put.error().message));
    // Read before the insert into feed_times, which would replace the connection's last rowid.
    const std::int64_t seq = state->last_insert_rowid();
    auto stamped = state->execute("INSERT INTO feed_times (seq, at) VALUES (?, ?)", seq, now_text());
    if (!stamped) return fail(VeltoError::internal("state: " + stamped.error().message));
    return seq;
  } else {
    // A row without a type gets no feed_times entry, so fed_at answers none for its sequence.
    auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (NULL, NULL, NULL)");
    if (!put) return fail(VeltoError::internal("state: " + put.error().message));
  }
  return state->last_insert_rowid();
}

// A failing row returns before the commit, so the batch is not committed in part. An empty list
// commits nothing and answers 0.
Result<std::int64_t> Standin::publish_all(const std::vector<FeedRow>& rows) {
  auto tx = sqlite::Transaction::begin(*state);
  if (!tx) return fail(VeltoError::internal("state: " + tx.error().message));
  Result<std::int64_t> seq = std::int64_t{0};
  for (const FeedRow& row : rows) {
    seq = publish(row.type, row.id, row.data);
    if (!seq) return seq;
  }
  if (auto done = tx->commit(); !done) return fail(VeltoError::internal("state: " + done.error().message));
  return seq;
}

// Any version under this id is enough to skip, whatever its data. Calling publish directly would
// put the seed's text back on top of a row that has since changed.
Result<void> Standin::publish_once(const std::string& type, const std::string& id, const std::string& data) {
  if (latest_row(type, id)) return {};
  auto seq = publish(type, id, data);
  if (!seq) return fail(seq.error());
  return {};
}

std::optional<DateTime> Standin::fed_at(std::int64_t seq) {
  auto at = state->query_optional<std::string>("SELECT at FROM feed_times WHERE seq = ?", seq);
  if (!at || !*at) return std::nullopt;
  auto parsed = DateTime::parse_rfc3339(**at);
  return parsed ? std::optional<DateTime>(*parsed) : std::nullopt;
}

// A failed query answers 0 too, the same as an empty feed.
std::int64_t Standin::feed_position() {
  auto max = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM feed");
  return max ? *max : 0;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Built from whole seconds, so the fraction is always zero and two calls within one second give
// equal times.
DateTime now_time() { return DateTime::from_unix_millis(now_seconds() * 1000); }

std::string now_text() { return now_time().to_rfc3339(); }

Reply json_reply(std::string body, int status) { return Reply{.status = status, .body = std::move(body)}; }

Reply error_reply(int status, std::string_view code, std::string_view message) {
  json::Value body{json::Object{}};
  body.set("code", json::Value(std::string(code)));
  body.set("error", json::Value(std::string(message)));
  return json_reply(json::to_json(body), status);
}

Reply forbidden(std::string_view resource, std::string_view message) {
  json::Value body{json::Object{}};
  body.set("code", json::Value("FORBIDDEN"));
  body.set("resource", json::Value(std::string(resource)));
  body.set("error", json::Value(std::string(message)));
  return json_reply(json::to_json(body), 403);
}

Reply no_route(const Request& r) {
  return error_reply(404, "NOT_FOUND", "the stand-in has no route " + r.method + " " + r.path);
}

Reply record_not_found(std::string_view words) { return error_reply(404, "NOT_FOUND", words); }

// The first pair of that name wins. For "b" in "a=1&b=2" the pair "a=1" is passed over, four
// characters are dropped and "2" is returned. A missing name and an empty value both give an empty
// text.
std::string query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The size test comes first so that the character after the name exists, and that character
    // must be '=': "table=3" does not answer for "tab".
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// A single pass, so decoded characters are not decoded again: "%2B" ends as '+', not as a blank.
// An escape that is cut short or not hexadecimal, such as "%4" or "%zz", is kept as it stands.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Tries the decoded text as it is, then repairs it. "2025-01-31 10:00:00 +02:00" has its last
// blank at index 19, which is removed, and the one at index 10 becomes "T", giving
// "2025-01-31T10:00:00+02:00". Only a blank past index 10 is removed, so the one between date and
// time survives when it is the only one.
std::optional<DateTime> query_time(std::string_view sent) {
  std::string text = percent_decoded(sent);
  if (auto parsed = DateTime::parse_rfc3339(text)) return *parsed;
  // The client's own form: a blank for the "T" and a blank before the offset.
  if (const std::size_t blank = text.rfind(' '); blank != std::string::npos && blank > 10) text.erase(blank, 1);
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  if (auto parsed = DateTime::parse_rfc3339(text)) return *parsed;
  return std::nullopt;
}

// Clamps before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
// figure.
std::int32_t held_i32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// A missing member and one that is not text both give an empty string, so callers cannot tell them
// from a stored empty text.
std::string text_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m != nullptr && m->as_string() != nullptr ? *m->as_string() : std::string();
}

// Gives 0 for a missing member or one as_i64 does not read, the same as for a stored 0.
std::int64_t number_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m != nullptr && m->as_i64() ? *m->as_i64() : 0;
}

}  // namespace velto::devcloud::standin
