// The stand-in's seed (devcloud/seed/README.md), read at start with the terminal's own record
// readers: a file the terminal could not read stops the start with the file's name and the
// reader's message (validation "seed"). What it holds stays as read for the stand-in's life,
// except what a handler says it changes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/bookings.h"
#include "api/models/branches.h"
#include "api/models/delivery.h"
#include "api/models/discounts.h"
#include "api/models/loyalty.h"
#include "api/models/payment_methods.h"
#include "api/models/review_flags.h"
#include "api/models/staff.h"
#include "base/error.h"
#include "base/json/json.h"
#include "base/json/value.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/menu/full_addon.h"
#include "core/tables/floor_plan.h"
#include "core/tables/transfer_wire.h"
#include "rules/deal.h"

namespace velto::devcloud::standin {

// The organisation as the seed names it (org.json).
struct SeedOrg {
  Uuid org_id;
  std::string org_name;
  std::string activation_code;
  std::string currency_code;
  api::TaxPolicyPublic tax_policy;
  api::Branch branch;
  // The organisation's modules switched on ("wenra": the attendance link, punch in and out at the till).
  std::vector<std::string> modules;

  static constexpr std::string_view json_name = "SeedOrg";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedOrg;
    return std::make_tuple(VELTO_FIELD(org_id), VELTO_FIELD(org_name), VELTO_FIELD(activation_code),
                           VELTO_FIELD(currency_code), VELTO_FIELD(tax_policy), VELTO_FIELD(branch),
                           VELTO_FIELD(modules, json::Presence::defaulted));
  }
};

// A member of the loyalty programme (loyalty_members.json): found by the card's token, the phone or
// the id; the points they start with (what the stand-in awards and redeems is kept beside them).
struct SeedMember {
  Uuid id;
  std::string name;
  std::string phone;
  std::string token;
  std::int32_t points = 0;
  DateTime enrolled_at;

  static constexpr std::string_view json_name = "SeedMember";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedMember;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(phone), VELTO_FIELD(token),
                           VELTO_FIELD(points), VELTO_FIELD(enrolled_at));
  }
};

// One member of staff (staff.json): the PIN and password in the clear, as a person reads them
// in the seed's README; only hashes leave the stand-in.
struct SeedPerson {
  Uuid id;
  std::string name;
  api::UserRole role = api::UserRole::teller;
  std::string pin;
  std::optional<std::string> email;
  std::optional<std::string> password;
  bool refund_alone = true;  // false: refunds need a manager's approval
  // Bounds on capabilities of the role, keyed by capability key, as /authz/me sends them
  // ({"orders.discount.manual_percent": {"max_percent": 500}}: up to 5 % alone, more asks a
  // manager).
  std::map<std::string, api::LimitsView> limits;

  static constexpr std::string_view json_name = "SeedPerson";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedPerson;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(role), VELTO_FIELD(pin),
                           VELTO_FIELD(email, Presence::defaulted), VELTO_FIELD(password, Presence::defaulted),
                           VELTO_FIELD(refund_alone, Presence::defaulted), VELTO_FIELD(limits, Presence::defaulted));
  }
};

// The teller's till open at the service (till.json).
struct SeedTill {
  Uuid id;
  Uuid teller;
  DateTime opened_at;
  std::int32_t opening_cash = 0;

  static constexpr std::string_view json_name = "SeedTill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedTill;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(teller), VELTO_FIELD(opened_at), VELTO_FIELD(opening_cash));
  }
};

// The branch's floor plan (floor.json) in the terminal's own floor records.
struct SeedFloor {
  std::vector<tables::SectionWire> sections;
  std::vector<tables::TableWire> tables;

  static constexpr std::string_view json_name = "SeedFloor";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedFloor;
    return std::make_tuple(VELTO_FIELD(sections), VELTO_FIELD(tables));
  }
};

// Everything the seed folder holds, read; the texts are served as the seed wrote them (compact).
struct Seed {
  SeedOrg org;
  std::vector<SeedPerson> staff;
  std::map<std::string, std::string> pin_hashes;  // user id -> Argon2id PHC
  std::optional<SeedTill> till;                   // none: started without it
  std::string categories, menu_items, addon_items, catalog, payment_methods, discounts;
  std::string floor_sections, floor_tables;
  std::vector<api::OrgPaymentMethod> payment_rows;
  std::vector<api::Discount> discount_rows;
  std::vector<menu::FullAddon> addon_rows;
  SeedFloor floor_rows;
  std::vector<rules::DealView> deal_rows;
  std::vector<json::Value> ingredient_rows;  // as the terminal reads them: id, name, unit, cost_per_unit
  // By id: a bill's lines are named from them (the add-ons' names hold the catalog's modifier
  // options too).
  std::map<std::string, std::string> item_names, addon_names;
  std::map<std::string, json::Value> item_translations, addon_translations;  // by id: the names' other languages
  std::map<std::string, json::Value> deal_translations;  // by id: the deals' names in other languages
  std::map<std::string, std::int32_t> item_prices;       // by id: an online order's lines are priced from them
  std::vector<api::DeliveryOrder> delivery_seed;         // the seed's online orders, fed once
  api::BranchDeliverySettings delivery_settings;         // the seed's, as the intake switch leaves them
  std::string loyalty_settings;                          // the seed's programme
  api::LoyaltySettings loyalty;                          // the same, read
  std::vector<SeedMember> members;                       // the programme's members
  std::vector<api::BookingView> bookings;                // the tables booked (bookings.json)
  std::vector<tables::TransferWire> waitlist;            // the parties waiting for a table (waitlist.json)
  // By transfer id: how many the waiting party are, where waitlist.json says ("party_size"; the
  // stand-in's own, never sent): the table that seats the party takes it.
  std::map<std::string, std::int32_t> waitlist_party_sizes;
  std::vector<api::CachedFlag> review_flags;             // acts flagged for a manager (review_flags.json)
  json::Value staff_pool;                                // the staff drink pool (staff_pool.json)
};

// Reads the folder `dir` into `seed`; the till only when `with_till`.
Result<void> read_seed(const std::string& dir, bool with_till, Seed& seed);

}  // namespace velto::devcloud::standin
