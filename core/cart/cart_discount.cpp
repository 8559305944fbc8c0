/*
 * Keeps a cart's bill discount in three key-value entries and resolves them into the one
 * rules::BillDiscount that the totals apply. A setter blanks the competing entries before it
 * writes its own; the resolver looks at the manual entry first and turns to the preset id only
 * when there is none. A preset id is looked up in the stored catalog list at each resolution, so a
 * preset later edited or deactivated changes or drops the discount of a cart that already holds
 * its id. Functions taking a CartConn run inside the caller's read or change, while
 * cart_discount_id opens a read of its own.
 */
#include "core/cart/cart_discount.h"

#include <algorithm>

#include "base/json/json.h"
#include "core/cart/cart_keys.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/discount_presets.h"

namespace velto::cart {

namespace {

const Decimal kHundred = Decimal::from_i64(100);
const Decimal kOne = Decimal::from_i64(1);

// A quotient that cannot be formed becomes the default Decimal, so a discount falls to nothing
// instead of failing the totals.
Decimal divided(const Decimal& value, const Decimal& by) { return value.checked_div(by).value_or(Decimal()); }

// The active preset of that id in the stored list; an unreadable list has none. Read failures are
// the caller's to keep or drop.
Result<std::optional<api::Discount>> stored_preset(const CartConn& db, std::string_view id) {
  auto text = read_entry(db, menu::key::discounts);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<api::Discount>();
  auto presets = menu::parse_catalog_discounts(**text);
  if (!presets) return std::optional<api::Discount>();
  for (api::Discount& preset : *presets) {
    // Ids are compared as exact text, case included. An inactive match does not end the search, so
    // a later active preset with the same id is still found.
    if (preset.is_active && preset.id.to_string() == id) return std::optional<api::Discount>(std::move(preset));
  }
  return std::optional<api::Discount>();
}

}  // namespace

Result<std::optional<std::string>> load_cart_discount_id(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::discount, table_id));
  if (!text) return std::unexpected(text.error());
  // The presence test comes first because the two tests after it dereference the optional.
  if (!*text || (*text)->empty() || **text == "null") return std::optional<std::string>();
  return std::move(*text);
}

Result<std::optional<ManualDiscount>> load_manual_discount(const CartConn& db, std::string_view table_id) {
  // Asking for an optional record lets blank or malformed text come back as none, which leaves the
  // error for a failed store read.
  return read_record<std::optional<ManualDiscount>>(db, cart_key(entry::discount_manual, table_id));
}

Result<std::optional<api::ApprovalView>> load_discount_approval(const CartConn& db, std::string_view table_id) {
  return read_record<std::optional<api::ApprovalView>>(db, cart_key(entry::discount_approval, table_id));
}

Result<void> set_cart_discount_preset(const CartConn& db, std::string_view table_id, std::string_view id) {
  // A failed write returns at once with the earlier blanks already written; undoing them is left
  // to the caller's transaction.
  if (auto r = write_entry(db, cart_key(entry::discount_manual, table_id), ""); !r) return r;
  if (auto r = write_entry(db, cart_key(entry::discount_approval, table_id), ""); !r) return r;
  // The id is not checked against the catalog here: an unknown one is stored and later resolves to
  // no discount.
  return write_entry(db, cart_key(entry::discount, table_id), id);
}

Result<void> set_manual_discount(const CartConn& db, std::string_view table_id, std::string_view kind,
                                 std::optional<std::int64_t> amount_minor, std::optional<std::int64_t> percent_bps) {
  ManualDiscount manual{.kind = std::string(kind)};
  // A figure that was not passed stays null rather than becoming 0. Given figures are bounded: -50
  // is stored as 0, and 25000 basis points as 10000.
  if (amount_minor) manual.amount_minor = std::max<std::int64_t>(*amount_minor, 0);
  if (percent_bps) manual.percent_bps = std::clamp<std::int64_t>(*percent_bps, 0, 10000);
  if (auto r = write_entry(db, cart_key(entry::discount, table_id), ""); !r) return r;
  if (auto r = write_entry(db, cart_key(entry::discount_approval, table_id), ""); !r) return r;
  return write_entry(db, cart_key(entry::discount_manual, table_id), json::to_json(manual));
}

// Call this after the setter, never before it: both setters blank the approval entry and would
// wipe one stored earlier.
Result<void> store_discount_approval(const CartConn& db, std::string_view table_id,
                                     const std::optional<api::ApprovalView>& approval) {
  return write_entry(db, cart_key(entry::discount_approval, table_id), approval ? json::to_json(*approval) : "");
}

Result<void> clear_cart_discount(const CartConn& db, std::string_view table_id) {
  for (std::string_view base : {entry::discount_manual, entry::discount_approval, entry::discount}) {
    if (auto r = write_entry(db, cart_key(base, table_id), ""); !r) return r;
  }
  return {};
}

Result<rules::BillDiscount> effective_cart_discount(const CartConn& db, std::string_view table_id) {
  auto manual = load_manual_discount(db, table_id);
  if (!manual) return std::unexpected(manual.error());
  // With a manual entry present the preset id is not even read, so a failure to read it cannot
  // surface here.
  if (*manual) return effective_cart_discount(db, *manual, std::nullopt);
  auto id = load_cart_discount_id(db, table_id);
  if (!id) return std::unexpected(id.error());
  return effective_cart_discount(db, std::nullopt, *id);
}

Result<rules::BillDiscount> effective_cart_discount(const CartConn& db, const std::optional<ManualDiscount>& manual,
                                                    const std::optional<std::string>& preset_id) {
  if (manual) {
    const ManualDiscount& m = *manual;
    // value_or(0) > 0 rejects a missing amount as well as a zero one, which makes the dereference
    // in the next statement valid.
    if (m.kind == "manual_amount" && m.amount_minor.value_or(0) > 0) {
      return rules::BillDiscount::fixed(Decimal::from_i64(*m.amount_minor));
    }
    if (m.kind == "manual_percent" && m.percent_bps.value_or(0) > 0) {
      // Basis points become a fraction: 1500 / 10000 = 0.15.
      return rules::BillDiscount::rate(divided(Decimal::from_i64(*m.percent_bps), Decimal::from_i64(10000)));
    }
    return rules::BillDiscount::none();
  }
  if (!preset_id) return rules::BillDiscount::none();
  auto preset = stored_preset(db, *preset_id);
  if (!preset) return std::unexpected(preset.error());
  if (!*preset) return rules::BillDiscount::none();
  // A type other than percentage or fixed gives kind none but still carries the preset's figure,
  // so readers must go by the kind and not by the value.
  return rules::BillDiscount{preset_discount_kind((*preset)->dtype), preset_discount_value(**preset)};
}

Result<std::optional<std::string>> cart_discount_kind(const CartConn& db, std::string_view table_id) {
  auto manual = load_manual_discount(db, table_id);
  if (!manual) return std::unexpected(manual.error());
  if (*manual) return std::optional<std::string>((*manual)->kind);
  // No manual entry exists at this point, so a discount found here can only come from the preset;
  // the call reads the manual entry a second time.
  auto effective = effective_cart_discount(db, table_id);
  if (!effective) return std::unexpected(effective.error());
  if (effective->kind == rules::BillDiscount::Kind::none) return std::optional<std::string>();
  return std::optional<std::string>("preset");
}

std::optional<api::Discount> find_catalog_discount(const CartConn& db, std::string_view id) {
  auto preset = stored_preset(db, id);
  // A store failure is dropped here, unlike in effective_cart_discount, so none does not prove
  // that the preset is gone.
  return preset ? std::move(*preset) : std::nullopt;
}

rules::BillDiscount::Kind preset_discount_kind(std::string_view dtype) {
  if (dtype == "percentage") return rules::BillDiscount::Kind::rate;
  if (dtype == "fixed") return rules::BillDiscount::Kind::fixed;
  return rules::BillDiscount::Kind::none;
}

Decimal preset_discount_value(const api::Discount& preset) {
  if (preset.dtype != "percentage") {
    return preset.value_rate ? float_to_decimal(*preset.value_rate) : Decimal::from_i64(preset.value);
  }
  Decimal fraction = preset.value_rate ? float_to_decimal(*preset.value_rate)
                                       : divided(Decimal::from_i64(preset.value), kHundred);
  // A rate of 15 becomes 0.15 and 0.125 stays as it is, while 250 becomes 2.5 and is then clamped
  // to 1. Exactly 1 is not divided, so it means the whole bill.
  if (fraction > kOne) fraction = divided(fraction, kHundred);
  return std::clamp(fraction, Decimal(), kOne);
}

std::optional<api::Discount> keep_percentage_preset(const std::optional<api::Discount>& preset) {
  if (preset && preset->dtype == "percentage") return preset;
  return std::nullopt;
}

// Pass percentage presets only (keep_percentage_preset filters them): a fixed preset's amount
// would be taken for a fraction.
std::int64_t preset_percent_bps(const api::Discount& preset) {
  return rules::fraction_to_bps(preset_discount_value(preset));
}

Result<std::optional<std::string>> cart_discount_id(const CartEnv& env, std::string_view table_id) {
  return read_cart(env.store, [&](const CartConn& db) { return load_cart_discount_id(db, table_id); });
}

}  // namespace velto::cart
