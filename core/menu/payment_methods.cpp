/*
 * Loads the payment method catalog from the store, narrows it to what a branch, user and device
 * allow, and finds the label for a stored code. Loading goes through a cache shared by the whole
 * process, which holds the last parsed text and its methods. Offering takes the active ids of that
 * list and filters them by availability rows read from the store. Read failures are passed on as
 * errors, except in cached_payment_methods, which turns them into an empty list and so suits
 * labels.
 */
#include "core/menu/payment_methods.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/error.h"
#include "base/json/reader.h"
#include "core/menu/catalog_keys.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"
#include "core/text/catalog.h"
#include "core/text/unicode.h"
#include "rules/catalog.h"
#include "rules/text.h"

namespace velto::menu {

namespace {

// The four-iterator std::equal also compares lengths, so a mere prefix doesn't match. Only A to Z
// are folded; the bytes of other UTF-8 characters must be identical.
bool ascii_iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool contains(const std::optional<std::vector<std::string>>& list, const std::string& id) {
  return !list || std::find(list->begin(), list->end(), id) != list->end();
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A code made readable: "-" and "_" as spaces, trimmed, its first character upper-cased.
std::string derived_label(std::string_view code) {
  std::string spaced(code);
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  // Trimming comes after the replacement, so that a leading separator isn't taken for the first
  // character: "_gift-card" becomes " gift card", then "gift card", then "Gift card".
  return text::upper_first_character(rules::trim_white_space(spaced));
}

}  // namespace

std::vector<CachedPaymentMethod> cached_payment_methods(store::Store& store) {
  return load_payment_methods_catalog(store).value_or(std::vector<CachedPaymentMethod>{});
}

Result<std::vector<CachedPaymentMethod>> load_payment_methods_catalog(store::Store& store) {
  auto text = store.kv_get(key::payment_methods);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<CachedPaymentMethod>{};
  // The methods of the text read last: every charge reads them, and the text changes only with a
  // catalog refresh. Keyed by the whole text, so a changed or another store's text is read anew.
  // Never destroyed: a core's thread may still charge while the process ends.
  struct Last {
    // Guards text and methods as a pair; they are replaced together, so a matching text vouches
    // for the methods beside it.
    std::mutex mutex;
    std::string text;
    std::vector<CachedPaymentMethod> methods;
  };
  static Last* const last = new Last;
  {
    const std::lock_guard lock(last->mutex);
    // An empty text here means nothing has been cached yet. Without the first test, an entry that
    // is present but empty would match the untouched cache and never reach the parser.
    if (!last->text.empty() && last->text == **text) return last->methods;
  }
  // Parsed without the lock, so a long parse doesn't block other readers. Two threads may parse
  // the same text at once; each returns its own result and the later one stays cached. A failed
  // parse leaves the cache as it was.
  auto elements = json::parse_json_value_list(**text);
  if (!elements) return fail(json::to_velto_error(elements.error()));
  std::vector<CachedPaymentMethod> methods = parse_catalog_payment_methods(*elements);
  const std::lock_guard lock(last->mutex);
  last->text = std::move(**text);
  last->methods = methods;
  return methods;
}

std::vector<std::string> available_payment_methods(std::span<const std::string> candidates,
                                                   const std::optional<std::vector<std::string>>& branch,
                                                   const std::optional<std::vector<std::string>>& user,
                                                   const std::optional<std::vector<std::string>>& device) {
  std::vector<std::string> out;
  for (const auto& id : candidates) {
    // With candidates [a, b, c], branch [c, b], no user list and device [c, a], only c passes all
    // three. The order is that of the candidates, not of the lists.
    if (contains(branch, id) && contains(user, id) && contains(device, id)) out.push_back(id);
  }
  return out;
}

namespace {

// The list an availability row of that scope holds; none for no row, another scope or no list.
std::optional<std::vector<std::string>> availability_list_of(const std::optional<json::Value>& row,
                                                             std::string_view scope) {
  if (!row) return std::nullopt;
  // A row without a `scope` is accepted as it is, while a `scope` that isn't text counts as
  // another scope.
  if (const json::Value* named = row->find("scope"); named != nullptr) {
    const std::string* text = named->as_string();
    if (text == nullptr || *text != scope) return std::nullopt;
  }
  const json::Value* ids = row->find("payment_method_ids");
  if (ids == nullptr || ids->as_array() == nullptr) return std::nullopt;
  std::vector<std::string> out;
  for (const json::Value& id : *ids->as_array()) {
    // Elements that aren't text are skipped. An array holding nothing else thus gives a present
    // empty list, which admits no method, rather than an absent one, which would admit all.
    if (const std::string* text = id.as_string()) out.push_back(*text);
  }
  return out;
}

}  // namespace

Result<std::optional<std::vector<std::string>>> payment_availability_list(store::Store& store,
                                                                          std::string_view branch_id,
                                                                          std::string_view scope,
                                                                          std::string_view scope_id) {
  // The row is looked up among the branch's rows by `scope_id`; `scope` only checks what was
  // found.
  auto row = store::sync_row_by_id(store, branch_id, store::row::payment_availability, scope_id);
  if (!row) return fail(std::move(row.error()));
  return availability_list_of(*row, scope);
}

Result<std::vector<std::string>> offered_payment_method_ids(store::Store& store, const PaymentScopeIds& ids) {
  auto methods = load_payment_methods_catalog(store);
  if (!methods) return fail(std::move(methods.error()));
  return offered_payment_method_ids(store, *methods, ids);
}

Result<std::vector<std::string>> offered_payment_method_ids(store::Store& store,
                                                            std::span<const CachedPaymentMethod> methods,
                                                            const PaymentScopeIds& ids) {
  std::vector<std::string> active;
  for (const CachedPaymentMethod& m : methods) {
    if (m.is_active) active.push_back(m.id.to_string());
  }
  // The branch's, the user's and the device's rows in one read.
  const std::string_view scope_ids[] = {ids.branch_id, ids.user_id, ids.device_id};
  auto rows = store::sync_rows_by_ids(store, ids.branch_id, store::row::payment_availability, scope_ids);
  if (!rows) return fail(std::move(rows.error()));
  // The results are taken by position, so the indexes and scope names here must keep the order of
  // scope_ids.
  return available_payment_methods(active, availability_list_of((*rows)[0], "branch"),
                                   availability_list_of((*rows)[1], "user"), availability_list_of((*rows)[2], "device"));
}

std::string lookup_payment_method_label(std::span<const CachedPaymentMethod> methods, std::string_view code,
                                        std::string_view locale) {
  const std::string_view wanted = rules::trim_white_space(code);
  for (const auto& m : methods) {
    if (!ascii_iequals(m.name, wanted)) continue;
    // The first method with a matching name decides, even when it has no translations; the null
    // value then leaves its own name as the fallback.
    return rules::pick_translation(m.label_translations.value_or(json::Value()), m.name, locale);
  }
  const std::string key = "payment." + ascii_lower(wanted);
  std::string translated = text::catalog_lookup(locale, key);
  // Getting the key itself back counts as having no text. " Bank_Transfer " is looked up as
  // "payment.bank_transfer", and failing that is shown as "Bank Transfer", since derived_label
  // keeps the code's own case.
  if (translated != key) return translated;
  return derived_label(wanted);
}

bool names_differ(std::string_view ours, std::string_view theirs) {
  const std::string_view a = rules::trim_white_space(ours);
  const std::string_view b = rules::trim_white_space(theirs);
  // Only our side is exempt when empty: "Cash" against an empty name differs, an empty name
  // against "Cash" doesn't.
  if (a.empty()) return false;
  return !ascii_iequals(a, b);
}

PaymentLabelResolver payment_label_resolver(std::weak_ptr<store::Store> store,
                                            std::function<std::string()> current_locale) {
  return [weak = std::move(store), current_locale = std::move(current_locale)](std::string_view code) {
    // The locked pointer keeps the store alive for the length of this call. When it is gone, the
    // empty list skips the name match and current_locale isn't called.
    auto s = weak.lock();
    if (!s) return lookup_payment_method_label({}, code, "en");
    return lookup_payment_method_label(cached_payment_methods(*s), code, current_locale());
  };
}

const CachedPaymentMethod* find_payment_method_in(std::span<const CachedPaymentMethod> methods, std::string_view id) {
  for (const CachedPaymentMethod& m : methods) {
    // The pointer refers to an element of the caller's list and is valid only as long as that list
    // is.
    if (m.id.to_string() == id) return &m;
  }
  return nullptr;
}

Result<std::optional<CachedPaymentMethod>> find_payment_method(store::Store& store, std::string_view id) {
  auto methods = load_payment_methods_catalog(store);
  if (!methods) return fail(std::move(methods.error()));
  const CachedPaymentMethod* found = find_payment_method_in(*methods, id);
  if (found == nullptr) return std::optional<CachedPaymentMethod>{};
  // Returned as a copy, because `found` points into the local list that ends with this function.
  return *found;
}

}  // namespace velto::menu
