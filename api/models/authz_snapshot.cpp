/*
 * Reads the signed snapshot through the JSON layer's field tables and rebuilds, from the record
 * read, the bytes its signature covers. The writer spells out each key by hand, so its order and
 * its choice of members decide whether those bytes match what was signed.
 */
#include "api/models/authz_snapshot.h"

namespace velto::api {

namespace {

void write_set(json::Writer& w, const CapabilitySet& set) { json::write(w, set); }

void write_limits(json::Writer& w, const Limits& l) {
  w.begin_object();
  // Leaves out a figure of none but writes a zero: max_value 0 gives {"max_value":0}, and no
  // figures give {}.
  const auto figure = [&](std::string_view key, const std::optional<std::int64_t>& v) {
    if (!v) return;
    w.key(key);
    w.i64(*v);
  };
  figure("max_amount", l.max_amount);
  figure("max_percent", l.max_percent);
  figure("max_value", l.max_value);
  figure("max_age_minutes", l.max_age_minutes);
  if (l.own) {
    w.key("own");
    w.boolean(true);
  }
  w.end_object();
}

}  // namespace

json::JsonResult<SignedSnapshot> read_signed_snapshot(std::string_view text) {
  return json::from_json<SignedSnapshot>(text);
}

std::string build_authz_snapshot_payload(const SnapshotBody& body) {
  std::string out(kSnapshotSigningTag);
  json::Writer w(out);
  w.begin_object();
  // A field added to the record is not covered until it is written here too, and moving a line
  // changes the signed bytes.
  w.key("v");
  w.u64(body.v);
  w.key("spec_version");
  w.u64(body.spec_version);
  w.key("org_id");
  w.string(body.org_id);
  w.key("branch_id");
  w.string(body.branch_id);
  w.key("device_id");
  w.string(body.device_id);
  w.key("org_epoch");
  w.i64(body.org_epoch);
  w.key("issued_at");
  w.i64(body.issued_at);
  w.key("expires_at");
  w.i64(body.expires_at);
  w.key("policy");
  w.begin_object();
  w.key("ask_manager");
  write_set(w, body.policy.ask_manager);
  w.end_object();
  w.key("users");
  w.begin_array();
  for (const SnapshotUser& u : body.users) {
    w.begin_object();
    w.key("user_id");
    w.string(u.user_id);
    w.key("name");
    w.string(u.name);
    w.key("legacy_role");
    w.string(u.legacy_role);
    w.key("is_owner");
    w.boolean(u.is_owner);
    w.key("active");
    w.boolean(u.active);
    w.key("eff");
    w.begin_object();
    w.key("caps");
    write_set(w, u.eff.caps);
    w.key("limits");
    w.begin_object();
    // The map is ordered by number, so 64 comes before 100; sorting the keys as text would put
    // "100" first.
    for (const auto& [number, limits] : u.eff.limits) {
      w.key(std::to_string(number));
      write_limits(w, limits);
    }
    w.end_object();
    w.key("kinds");
    w.u64(u.eff.kinds);
    w.key("owner");
    w.boolean(u.eff.owner);
    w.key("ask_manager");
    write_set(w, u.eff.ask_manager);
    w.end_object();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

}  // namespace velto::api
