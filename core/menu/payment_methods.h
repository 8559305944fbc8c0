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
// lookup_payment_method_label: the method whose name equals the trimmed code (ASCII case
// ignored) gives the text of its label_translations for the locale tag, else its language part,
// else "en"; without one, the code's own text with "-" and "_" as spaces and its first letter
// upper-cased. (The text catalog's "payment.<name>" texts join in between once it exists.)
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

std::string lookup_payment_method_label(std::span<const CachedPaymentMethod> methods, std::string_view code,
                                        std::string_view locale);

// Turns a stored payment method code into its label in the locale `current_locale` gives at each
// call, reading the cached list at each call. It holds the store weakly: once the store is gone it
// gives the code's derived text in English.
using PaymentLabelResolver = std::function<std::string(std::string_view code)>;
PaymentLabelResolver payment_label_resolver(std::weak_ptr<store::Store> store,
                                            std::function<std::string()> current_locale);

}  // namespace velto::menu
