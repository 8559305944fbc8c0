// The staff records of the cloud API: the signed-in user (`UserPublic`) with the `UserRole`
// words, the tax policy sent with a sign-in, the offline credentials of the tellers who may sign
// in by PIN without the service and the bundle that carries them, and the permission records
// (one permission, the limits of an authorization entry, the limits of a capability in the
// signed permission snapshot).
//
// Reading follows the field tables (see tills.h for the shared rules). json::Maybe keeps absent,
// null and a value apart (absent in an array form that ends early); std::optional with
// Presence::defaulted is empty for an absent key, null, or a missing array position.
//
// The two maps of limits are std::map<std::string, LimitsView> (`limits` of the authorization
// profile: any text key, a repeated key keeps its last value) and std::map<std::uint16_t, Limits>
// (`limits` of an effective permission set: capability numbers written in quotes, kept in
// numeric order; a key that is not a number 0..65535 fails with "invalid value: expected key to
// be a number in quotes" or the number's own failure). A null value in either map fails.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

enum class UserRole : std::uint8_t { super_admin, org_admin, branch_manager, teller, waiter, kitchen };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::UserRole> {
  static constexpr std::array<std::string_view, 6> words{"super_admin", "org_admin", "branch_manager",
                                                         "teller",      "waiter",    "kitchen"};
};

namespace velto::api {

// UserPublic: the staff member of a sign-in or profile answer. Four required fields; the branch,
// organisation and contact fields keep absent and null apart (an array of five values names
// position 7, `role`).
struct UserPublic {
  json::Maybe<Uuid> branch_id;
  json::Maybe<std::string> email;
  Uuid id;
  bool is_active = false;
  std::string name;
  json::Maybe<Uuid> org_id;
  json::Maybe<std::string> phone;
  UserRole role = UserRole::teller;

  static constexpr std::string_view json_name = "UserPublic";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UserPublic;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(email), VELTO_FIELD(id), VELTO_FIELD(is_active),
                           VELTO_FIELD(name), VELTO_FIELD(org_id), VELTO_FIELD(phone), VELTO_FIELD(role));
  }
  bool operator==(const UserPublic&) const = default;
};

// TaxPolicyPublic: the tax and service-charge settings of a sign-in; all four required, the rates
// kept exactly as read (the bill arithmetic turns them into decimals).
struct TaxPolicyPublic {
  double service_charge_rate = 0;
  bool service_charge_taxable = false;
  bool tax_inclusive = false;
  double tax_rate = 0;

  static constexpr std::string_view json_name = "TaxPolicyPublic";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TaxPolicyPublic;
    return std::make_tuple(VELTO_FIELD(service_charge_rate), VELTO_FIELD(service_charge_taxable),
                           VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate));
  }
  bool operator==(const TaxPolicyPublic&) const = default;
};

// OfflineTellerCredential: a staff member who may sign in by PIN while the service is out of
// reach. `offline_pin_hash` is an Argon2 hash in PHC form, carried as sent; `role` is free text
// (any word, not only a UserRole). The hash is a secret: never log or show the record.
struct OfflineTellerCredential {
  bool is_active = false;
  std::string name;
  json::Maybe<std::string> offline_pin_hash;
  std::string role;
  Uuid user_id;

  static constexpr std::string_view json_name = "OfflineTellerCredential";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OfflineTellerCredential;
    return std::make_tuple(VELTO_FIELD(is_active), VELTO_FIELD(name), VELTO_FIELD(offline_pin_hash),
                           VELTO_FIELD(role), VELTO_FIELD(user_id));
  }
  bool operator==(const OfflineTellerCredential&) const = default;
};

// OfflineAuthBundle: the organisation's staff who may sign in by PIN without the service, with
// the organisation, the LAN secret the terminals sign their frames with, and when the service
// made it; the kv entry "offline_auth_bundle" keeps it in this form. All four keys required;
// keys in any order, unknown keys skipped. Holds secrets (PIN hashes, the LAN secret): never log
// or show it.
struct OfflineAuthBundle {
  DateTime generated_at;
  std::string lan_secret;
  Uuid org_id;
  std::vector<OfflineTellerCredential> tellers;

  static constexpr std::string_view json_name = "OfflineAuthBundle";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OfflineAuthBundle;
    return std::make_tuple(VELTO_FIELD(generated_at), VELTO_FIELD(lan_secret), VELTO_FIELD(org_id),
                           VELTO_FIELD(tellers));
  }
  bool operator==(const OfflineAuthBundle&) const = default;
};

// UserPermissionItem: one permission of the staff member, an action on a resource, granted or
// not; all three required, any text.
struct UserPermissionItem {
  std::string action;
  bool granted = false;
  std::string resource;

  static constexpr std::string_view json_name = "UserPermissionItem";
  template <class = void>
  static constexpr auto json_fields() {
    using R = UserPermissionItem;
    return std::make_tuple(VELTO_FIELD(action), VELTO_FIELD(granted), VELTO_FIELD(resource));
  }
  bool operator==(const UserPermissionItem&) const = default;
};

// LimitsView: the limits of one entry of the authorization profile; every field keeps absent and
// null apart, so `{}` and `[]` read as no limits.
struct LimitsView {
  json::Maybe<std::int64_t> max_age_minutes;
  json::Maybe<std::int64_t> max_amount;
  json::Maybe<std::int64_t> max_percent;
  json::Maybe<std::int64_t> max_value;
  json::Maybe<bool> own;

  static constexpr std::string_view json_name = "LimitsView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LimitsView;
    return std::make_tuple(VELTO_FIELD(max_age_minutes), VELTO_FIELD(max_amount), VELTO_FIELD(max_percent),
                           VELTO_FIELD(max_value), VELTO_FIELD(own));
  }
  bool operator==(const LimitsView&) const = default;
};

// Limits: the limits of one capability in the signed permission snapshot, each set bound an upper
// bound on the act's figure (tested in the order amount, percent, value, age in minutes); `own`
// restricts the grant to the actor's own items. Declared in that order (not the keys' byte
// order), which the array form follows. A missing key or array position gives none (false for
// `own`); null gives none for a bound and fails for `own`. An unset bound is no bound.
struct Limits {
  std::optional<std::int64_t> max_amount;
  std::optional<std::int64_t> max_percent;
  std::optional<std::int64_t> max_value;
  std::optional<std::int64_t> max_age_minutes;
  bool own = false;

  static constexpr std::string_view json_name = "Limits";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = Limits;
    return std::make_tuple(VELTO_FIELD(max_amount, Presence::defaulted).emit(Emit::when_set),
                           VELTO_FIELD(max_percent, Presence::defaulted).emit(Emit::when_set),
                           VELTO_FIELD(max_value, Presence::defaulted).emit(Emit::when_set),
                           VELTO_FIELD(max_age_minutes, Presence::defaulted).emit(Emit::when_set),
                           VELTO_FIELD(own, Presence::defaulted));
  }
  bool operator==(const Limits&) const = default;
};

// AuthPermissionsResponse: the reply of GET /auth/permissions, the staff member's permission items
// in the reply's order (an empty list is a valid answer; a missing "permissions" fails).
struct AuthPermissionsResponse {
  std::vector<UserPermissionItem> permissions;

  static constexpr std::string_view json_name = "AuthPermissionsResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AuthPermissionsResponse;
    return std::make_tuple(VELTO_FIELD(permissions));
  }
  bool operator==(const AuthPermissionsResponse&) const = default;
};

// MyAuthz: the reply of GET /authz/me, the signed-in user's authorization summary. Eleven members
// in key order; `branch_id` and `everywhere` are none when absent or null, the others required.
// `spec_version` is unsigned 32-bit (-1 and 4294967296 fail); `limits` maps a capability to its
// limits, kept sorted by key.
struct MyAuthz {
  std::vector<std::string> ask_manager;
  std::optional<Uuid> branch_id;
  std::vector<std::string> capabilities;
  std::int64_t epoch = 0;
  std::optional<std::vector<std::string>> everywhere;
  std::map<std::string, LimitsView> limits;
  bool owner = false;
  bool platform = false;
  std::vector<std::string> role_kinds;
  std::uint32_t spec_version = 0;
  Uuid user_id;

  static constexpr std::string_view json_name = "MyAuthz";
  template <class = void>
  static constexpr auto json_fields() {
    using R = MyAuthz;
    return std::make_tuple(VELTO_FIELD(ask_manager), VELTO_FIELD(branch_id), VELTO_FIELD(capabilities),
                           VELTO_FIELD(epoch), VELTO_FIELD(everywhere), VELTO_FIELD(limits), VELTO_FIELD(owner),
                           VELTO_FIELD(platform), VELTO_FIELD(role_kinds), VELTO_FIELD(spec_version),
                           VELTO_FIELD(user_id));
  }
  bool operator==(const MyAuthz&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::UserPublic);
VELTO_JSON_EXTERN_CODEC(velto::api::TaxPolicyPublic);
VELTO_JSON_EXTERN_CODEC(velto::api::OfflineTellerCredential);
VELTO_JSON_EXTERN_CODEC(velto::api::OfflineAuthBundle);
VELTO_JSON_EXTERN_CODEC(velto::api::UserPermissionItem);
VELTO_JSON_EXTERN_CODEC(velto::api::LimitsView);
VELTO_JSON_EXTERN_CODEC(velto::api::Limits);
VELTO_JSON_EXTERN_CODEC(velto::api::AuthPermissionsResponse);
VELTO_JSON_EXTERN_CODEC(velto::api::MyAuthz);
