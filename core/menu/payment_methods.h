// The branch's payment methods: the cached list, which of them this terminal may offer, and the
// label a stored payment method code is shown with.
//
// The kv entry "catalog:payment_methods" holds the organisation's methods as a JSON array of
// CachedPaymentMethod (cached_payment_method.h).
//
// available_payment_methods narrows candidate ids to those in every availability list that is
// present (branch, user, device; byte-for-byte comparison): an absent list sets no limit, a
// present empty one admits nothing.
//
// An availability list is the `payment_method_ids` of the branch's synced "payment_availability"
// row whose id is the scope's id (the branch id, the signed-in user's id, this terminal's LAN
// device id). A scope has no list when it has no row, when its row's `scope` (when present) names
// another scope or when `payment_method_ids` is not an array; the array's text elements are the
// list. offered_payment_method_ids: the ids of the catalog's active methods, in catalog order,
// narrowed by the three lists; a failed read of the catalog or of a row is returned (a store
// failure never widens what the terminal offers).
//
// lookup_payment_method_label, in three steps:
//   1. the first method whose name equals the trimmed code (ASCII case ignored, same length):
//      its label_translations for the locale tag, else its language part, else "en", else the
//      method's own name;
//   2. no such method: the text catalog's "payment.<code in ASCII lower case>" when it has one;
//   3. else the code made readable: "-" and "_" as spaces, trimmed, the first character in full
//      upper case ("bank_transfer" gives "Bank transfer", "_" the empty text).
// names_differ: whether a name the server sends differs from ours, both trimmed and ASCII case
// ignored; an empty name of ours never differs.
// All of these are pure; cached_payment_methods and payment_label_resolver read the store.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/menu/cached_payment_method.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::menu {

// The cached list; empty when the entry is missing, unreadable or not a JSON array. Never fails.
std::vector<CachedPaymentMethod> cached_payment_methods(store::Store& store);
// The same for callers that must not take a failure for an empty list: a missing entry is an empty
// list, a failed read the store's error, text that is not a JSON array internal "json: " + the
// parser's message.
Result<std::vector<CachedPaymentMethod>> load_payment_methods_catalog(store::Store& store);

std::vector<std::string> available_payment_methods(std::span<const std::string> candidates,
                                                   const std::optional<std::vector<std::string>>& branch,
                                                   const std::optional<std::vector<std::string>>& user,
                                                   const std::optional<std::vector<std::string>>& device);

// The ids an availability scope is read with; an empty id (signed out, no branch) finds no row.
struct PaymentScopeIds {
  std::string branch_id;
  std::string user_id;
  std::string device_id;
};

Result<std::optional<std::vector<std::string>>> payment_availability_list(store::Store& store,
                                                                          std::string_view branch_id,
                                                                          std::string_view scope,
                                                                          std::string_view scope_id);

Result<std::vector<std::string>> offered_payment_method_ids(store::Store& store, const PaymentScopeIds& ids);
// The same over a catalog the caller has already loaded (load_payment_methods_catalog), so an act
// that needs the methods anyway reads and parses the entry once; only the lists are read here.
Result<std::vector<std::string>> offered_payment_method_ids(store::Store& store,
                                                            std::span<const CachedPaymentMethod> methods,
                                                            const PaymentScopeIds& ids);

std::string lookup_payment_method_label(std::span<const CachedPaymentMethod> methods, std::string_view code,
                                        std::string_view locale);

bool names_differ(std::string_view ours, std::string_view theirs);

// The method of an already read list whose id, in lower-case hyphenated form, equals `id` byte
// for byte; null when none does.
const CachedPaymentMethod* find_payment_method_in(std::span<const CachedPaymentMethod> methods, std::string_view id);
// The cached method with that id; none when there is none; the catalog read's failure otherwise.
Result<std::optional<CachedPaymentMethod>> find_payment_method(store::Store& store, std::string_view id);

// Turns a stored payment method code into its label in the locale `current_locale` gives at each
// call, reading the cached list at each call. It holds the store weakly: once the store is gone it
// gives the code's derived text in English.
using PaymentLabelResolver = std::function<std::string(std::string_view code)>;
PaymentLabelResolver payment_label_resolver(std::weak_ptr<store::Store> store,
                                            std::function<std::string()> current_locale);

}  // namespace velto::menu
