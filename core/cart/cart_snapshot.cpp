/*
 * Carries a cart's sale between a context's store entries and one JSON object. load_cart_snapshot
 * collects the entries into a CartSnapshot and cart_snapshot_to_value writes that out;
 * read_cart_snapshot does the reverse, and restore_cart_snapshot puts the result into a context.
 * Bad parts of the JSON are dropped without an error, whereas store failures are returned. The
 * restore steps depend on their order, because setting one kind of discount clears another.
 */
#include "core/cart/cart_snapshot.h"

#include "base/wide_int.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "rules/text.h"
#include "core/cart/manual_discount.h"
#include "core/cart/stored_app.h"
#include "core/cart/stored_line.h"

namespace velto::cart {

namespace {

// Missing, null and unreadable members all come back as none, so callers cannot tell them apart. T
// is read as a whole: with a vector, one bad element loses the list.
template <class T>
std::optional<T> member_as(const json::Value& snapshot, std::string_view key) {
  const json::Value* member = snapshot.find(key);
  if (member == nullptr || member->is_null()) return std::nullopt;
  auto read = json::from_value<T>(*member);
  if (!read) return std::nullopt;
  return std::optional<T>(std::move(*read));
}

// The pointer refers into the snapshot and is valid only while that value lives unchanged. An
// empty text is returned as such, leaving each caller to decide whether it counts.
const std::string* text_member(const json::Value& snapshot, std::string_view key) {
  const json::Value* member = snapshot.find(key);
  return member == nullptr ? nullptr : member->as_string();
}

template <class T>
json::Value value_or_null(const std::optional<T>& v) {
  return v ? json::to_value(*v) : json::Value();
}

}  // namespace

json::Value cart_snapshot_to_value(const CartSnapshot& s) {
  json::Object notes;
  for (const auto& [key, note] : s.kitchen_notes) notes.set(key, json::Value(note));
  json::Object o;
  o.set("deals", json::to_value(s.deals));
  o.set("discount_approval", value_or_null(s.discount_approval));
  o.set("discount_id", value_or_null(s.discount_id));
  o.set("discount_manual", value_or_null(s.discount_manual));
  o.set("kitchen_note", value_or_null(s.kitchen_note));
  o.set("kitchen_notes", json::Value(std::move(notes)));
  o.set("lines", json::to_value(s.lines));
  o.set("note", value_or_null(s.note));
  // Without an id the key is left out altogether, where the other optional members are written as
  // null.
  if (s.sale_id) o.set("sale_id", json::Value(*s.sale_id));
  return json::Value(std::move(o));
}

CartSnapshot read_cart_snapshot(const json::Value& value) {
  CartSnapshot s;
  // Restoring such a value, [1,2] for example, therefore clears the sale instead of failing.
  if (!value.is_object()) return s;
  s.lines = member_as<std::vector<StoredLine>>(value, "lines").value_or(std::vector<StoredLine>{});
  if (const std::string* id = text_member(value, "discount_id"); id != nullptr && !id->empty()) s.discount_id = *id;
  s.discount_manual = member_as<ManualDiscount>(value, "discount_manual");
  s.discount_approval = member_as<api::ApprovalView>(value, "discount_approval");
  // An empty note stays present here, unlike the ids around it; store_cart_note writes it just as
  // it writes none.
  if (const std::string* note = text_member(value, "note")) s.note = *note;
  if (const std::string* sale = text_member(value, "sale_id"); sale != nullptr && !sale->empty()) s.sale_id = *sale;
  s.deals = member_as<std::vector<StoredApp>>(value, "deals").value_or(std::vector<StoredApp>{});
  if (const std::string* k = text_member(value, "kitchen_note"); k != nullptr && !rules::trim_white_space(*k).empty()) {
    s.kitchen_note = *k;
  }
  if (const json::Value* notes = value.find("kitchen_notes"); notes != nullptr && notes->is_object()) {
    for (const auto& [key, note] : *notes->as_object()) {
      const std::string* text = note.as_string();
      if (text == nullptr) {
        // One value that is not a text drops the notes already taken too: {"A":"hot","B":1} gives
        // none. A blank note, by contrast, is skipped alone.
        s.kitchen_notes.clear();
        break;
      }
      if (!rules::trim_white_space(*text).empty()) s.kitchen_notes.insert_or_assign(key, *text);
    }
  }
  return s;
}

Result<CartSnapshot> load_cart_snapshot(const CartConn& db, std::string_view table_id) {
  CartSnapshot s;
  // Each read fills its member; the first failed read ends the load with its error.
  std::optional<VeltoError> failed;
  // The read is an argument, so it has already run when take is entered. After a failure the later
  // reads still run, but their results are ignored and the first error is kept.
  const auto take = [&](auto& member, auto&& read) {
    if (failed) return;
    if (read) member = std::move(*read);
    else failed = std::move(read.error());
  };
  take(s.lines, load_cart_lines(db, table_id));
  take(s.discount_id, load_cart_discount_id(db, table_id));
  take(s.discount_manual, load_manual_discount(db, table_id));
  take(s.discount_approval, load_discount_approval(db, table_id));
  take(s.note, load_cart_note(db, table_id));
  take(s.deals, read_record<std::vector<StoredApp>>(db, cart_key(entry::deals, table_id), {}));
  take(s.kitchen_note, load_cart_kitchen_note(db, table_id));
  take(s.kitchen_notes, load_line_kitchen_notes(db, table_id));
  take(s.sale_id, load_cart_sale_id(db, table_id));
  if (failed) return std::unexpected(std::move(*failed));
  return s;
}

Result<std::vector<CartLineView>> restore_cart_snapshot(const CartConn& db, std::string_view table_id,
                                                        const json::Value& snapshot) {
  // Parsing ends before the first write and cannot fail, so every error returned below comes from
  // a write.
  const CartSnapshot s = read_cart_snapshot(snapshot);
  // Either branch also empties the manual discount and the approval, so the next two steps can
  // skip a part the snapshot lacks without leaving the old sale's value behind.
  auto discount = s.discount_id ? set_cart_discount_preset(db, table_id, *s.discount_id)
                                : clear_cart_discount(db, table_id);
  if (!discount) return std::unexpected(discount.error());
  // This must follow the preset, which it empties: with both "p1" and a manual amount of 500, only
  // the manual discount remains. Going through the setter also applies its limits, so an amount of
  // -50 is stored as 0.
  if (s.discount_manual) {
    const ManualDiscount& m = *s.discount_manual;
    if (auto r = set_manual_discount(db, table_id, m.kind, m.amount_minor, m.percent_bps); !r) {
      return std::unexpected(r.error());
    }
  }
  if (s.discount_approval) {
    if (auto r = store_discount_approval(db, table_id, s.discount_approval); !r) return std::unexpected(r.error());
  }
  if (auto r = store_cart_note(db, table_id, s.note); !r) return std::unexpected(r.error());
  if (auto r = write_entry(db, cart_key(entry::deals, table_id), json::to_json(s.deals)); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = store_cart_kitchen_note(db, table_id, rules::view_of(s.kitchen_note)); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = store_line_kitchen_notes(db, table_id, s.kitchen_notes); !r) return std::unexpected(r.error());
  // The last removal belongs to the sale being replaced, so it must not outlive it.
  if (auto r = write_entry(db, cart_key(entry::last_removed, table_id), "[]"); !r) return std::unexpected(r.error());
  // Writing the empty text when there is no id keeps the replaced sale's id from attaching to the
  // restored lines.
  if (auto r = write_entry(db, cart_key(entry::sale, table_id), s.sale_id.value_or("")); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = store_cart_lines(db, table_id, s.lines); !r) return std::unexpected(r.error());
  return cart_line_views(s.lines);
}

// The cart lock is not re-entrant, so code already inside a change must call the CartConn
// overload.
Result<std::vector<CartLineView>> restore_cart_snapshot(const CartEnv& env, std::string_view table_id,
                                                        const json::Value& snapshot) {
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return restore_cart_snapshot(db, table_id, snapshot); });
}

// Only the lines are read; discounts and deals are not taken off the total.
std::pair<std::int64_t, std::int64_t> cart_snapshot_total_minor(const json::Value& snapshot) {
  if (!snapshot.is_object()) return {0, 0};
  const auto lines = member_as<std::vector<StoredLine>>(snapshot, "lines");
  if (!lines) return {0, 0};
  // The sums are 128 bits wide, so adding large line totals does not wrap; only the final result
  // is clamped to 64 bits.
  i128 count = 0;
  i128 total = 0;
  for (const StoredLine& line : *lines) {
    count += line.qty;
    // A line whose total cannot be computed still adds its qty to the count, but nothing to the
    // total.
    if (auto t = stored_line_total_minor(line)) total += *t;
  }
  return {saturate_i64(count), saturate_i64(total)};
}

}  // namespace velto::cart

// The checks of the tables that the format fixes (the header keeps the tables alone).
namespace velto::cart {  // core/cart/manual_discount.h
static_assert(json::field_count<ManualDiscount>() == 3);
}  // namespace velto::cart
namespace velto::cart {  // core/cart/stored_app.h
static_assert(json::field_count<StoredAppLine>() == 3);
static_assert(json::field_count<StoredApp>() == 6);
}  // namespace velto::cart
namespace velto::cart {  // core/cart/stored_line.h
// These types are nested in the stored lines, so a field added to one of them changes the stored
// text and stops the build here.
static_assert(json::field_count<StoredAddon>() == 4);
static_assert(json::field_count<StoredOptional>() == 3);
static_assert(json::field_count<StoredStaffMark>() == 4);
static_assert(json::field_count<StoredPick>() == 12);
static_assert(json::field_count<StoredLine>() == 12);
}  // namespace velto::cart
