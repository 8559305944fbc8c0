// The signed permission snapshot: what each member of staff may do on one terminal, as the cloud
// service signs it (GET /devices/me/authz-snapshot), and the bytes its signature covers.
//
// Reading (read_signed_snapshot) follows the record rules of the JSON layer: every record from an
// object (unknown keys skipped with their values, a known key twice fails) or from an array of its
// values in declaration order; texts must be strings, integers must fit their width (`v` and
// `spec_version` u32, `kinds` u8, the times i64). A capability set is exactly four u64 words; a
// `limits` key is a capability number 0..65535 in quotes (digits only, no leading zero), a later
// repeat replacing the earlier. `body` must be an object or array, never a string holding JSON.
//
// build_authz_snapshot_payload gives the signed bytes: kSnapshotSigningTag, then the body
// written compactly from the record (never the received text), members in declaration order,
// limits in ascending number, only the figures present and "own":true only when set; texts with
// the JSON layer's escapes (\" \\ \b \t \n \f \r, other controls \u00xx, the rest raw UTF-8).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/staff.h"
#include "base/json/json.h"

namespace velto::api {

// 256 capability numbers as four 64-bit words: number n is bit n % 64 of word n / 64.
struct CapabilitySet {
  std::array<std::uint64_t, 4> words{};

  bool has(std::uint16_t n) const { return n < 256 && ((words[n >> 6] >> (n & 63)) & 1u) != 0; }
  void add(std::uint16_t n) {
    if (n < 256) words[n >> 6] |= std::uint64_t{1} << (n & 63);
  }
  bool operator==(const CapabilitySet&) const = default;
};

struct OrgPolicy {
  CapabilitySet ask_manager;

  static constexpr std::string_view json_name = "OrgPolicy";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrgPolicy;
    return std::make_tuple(VELTO_FIELD(ask_manager, json::Presence::defaulted));
  }
  bool operator==(const OrgPolicy&) const = default;
};

struct EffectiveSet {
  CapabilitySet caps;
  std::map<std::uint16_t, Limits> limits;
  std::uint8_t kinds = 0;
  bool owner = false;
  CapabilitySet ask_manager;

  static constexpr std::string_view json_name = "EffectiveSet";
  template <class = void>
  static constexpr auto json_fields() {
    using R = EffectiveSet;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(caps), VELTO_FIELD(limits, Presence::defaulted), VELTO_FIELD(kinds),
                           VELTO_FIELD(owner), VELTO_FIELD(ask_manager, Presence::defaulted));
  }
  bool operator==(const EffectiveSet&) const = default;
};

struct SnapshotUser {
  std::string user_id;
  std::string name;
  std::string legacy_role;
  bool is_owner = false;
  bool active = false;
  EffectiveSet eff;

  static constexpr std::string_view json_name = "SnapshotUser";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SnapshotUser;
    return std::make_tuple(VELTO_FIELD(user_id), VELTO_FIELD(name), VELTO_FIELD(legacy_role), VELTO_FIELD(is_owner),
                           VELTO_FIELD(active), VELTO_FIELD(eff));
  }
  bool operator==(const SnapshotUser&) const = default;
};

struct SnapshotBody {
  std::uint32_t v = 0;
  std::uint32_t spec_version = 0;
  std::string org_id;
  std::string branch_id;
  std::string device_id;
  std::int64_t org_epoch = 0;
  std::int64_t issued_at = 0;
  std::int64_t expires_at = 0;
  OrgPolicy policy;
  std::vector<SnapshotUser> users;

  static constexpr std::string_view json_name = "SnapshotBody";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SnapshotBody;
    return std::make_tuple(VELTO_FIELD(v), VELTO_FIELD(spec_version), VELTO_FIELD(org_id), VELTO_FIELD(branch_id),
                           VELTO_FIELD(device_id), VELTO_FIELD(org_epoch), VELTO_FIELD(issued_at),
                           VELTO_FIELD(expires_at), VELTO_FIELD(policy), VELTO_FIELD(users));
  }
  bool operator==(const SnapshotBody&) const = default;
};

struct SignedSnapshot {
  std::string kid;
  SnapshotBody body;
  std::string sig;

  static constexpr std::string_view json_name = "SignedSnapshot";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SignedSnapshot;
    return std::make_tuple(VELTO_FIELD(kid), VELTO_FIELD(body), VELTO_FIELD(sig));
  }
  bool operator==(const SignedSnapshot&) const = default;
};

// The 24 bytes the service puts before the body when it signs.
inline constexpr std::string_view kSnapshotSigningTag = "velto-authz-snapshot-v1\n";
static_assert(kSnapshotSigningTag.size() == 24);

json::JsonResult<SignedSnapshot> read_signed_snapshot(std::string_view text);
std::string build_authz_snapshot_payload(const SnapshotBody& body);

}  // namespace velto::api

// A capability set reads from exactly four unsigned 64-bit integers and writes as them.
template <>
struct velto::json::Codec<velto::api::CapabilitySet> {
  template <class Src>
  static bool read(Src& s, velto::api::CapabilitySet& out) {
    std::vector<std::uint64_t> words;
    if (!Codec<std::vector<std::uint64_t>>::read(s, words)) return false;
    if (words.size() != 4) {
      return s.fail(ErrorKind::invalid_length,
                    "invalid length " + std::to_string(words.size()) + ", expected 4 capability words");
    }
    for (std::size_t i = 0; i < 4; ++i) out.words[i] = words[i];
    return true;
  }
  template <class W>
  static void write(W& w, const velto::api::CapabilitySet& v) {
    w.begin_array();
    for (std::uint64_t word : v.words) w.u64(word);
    w.end_array();
  }
};

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::OrgPolicy);
VELTO_JSON_EXTERN_CODEC(velto::api::EffectiveSet);
VELTO_JSON_EXTERN_CODEC(velto::api::SnapshotUser);
VELTO_JSON_EXTERN_CODEC(velto::api::SnapshotBody);
VELTO_JSON_EXTERN_CODEC(velto::api::SignedSnapshot);
