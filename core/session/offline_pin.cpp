/*
 * Finds the person a PIN belongs to from the stored staff bundle, and keeps the sales settings an
 * offline session starts with. Both PIN checks take the same path: load the bundle, ask whether a
 * wait is running, then match, with a miss counted on the way out. Settings flow from the live
 * session into their own entry, and build_offline_session reads them back. The bundle is read
 * strictly when it decides who someone is, while the LAN secret and the settings are picked from
 * plain JSON and tolerate gaps.
 */
#include "core/session/offline_pin.h"

#include <cmath>
#include <vector>

#include "base/crypto.h"
#include "base/json/json.h"
#include "core/session/pin_throttle.h"
#include "core/session/session_blob.h"
#include "rules/text.h"

namespace velto::session {
namespace {

constexpr std::string_view kNoBundle = "no offline bundle cached \u2014 sign in online once first";
constexpr std::string_view kPinNotRecognized = "PIN not recognized.";

// Folds only the bytes A to Z, whatever the locale: "SAM" equals "sam", but an accented capital
// differs from its small letter. Folding never changes the length, so unequal sizes settle the
// answer at once.
bool ascii_folded_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Kept apart from pin_fits so that match_by_name can tell a person without a PIN from a wrong PIN.
bool has_pin(const api::OfflineTellerCredential& person) { return person.offline_pin_hash.has_value(); }

bool pin_fits(const api::OfflineTellerCredential& person, std::string_view pin) {
  // The order matters: value() may be read only once a hash is known to be there.
  return has_pin(person) && crypto::argon2_verify(person.offline_pin_hash.value(), pin);
}

// Counting and reporting are tied together here, so a miss cannot be reported without being
// counted. The other refusals of the two matchers do not pass through and leave the count alone.
VeltoError wrong_pin(store::Store& store) {
  note_local_pin_failure(store);
  return VeltoError::unauthenticated(std::string(kPinNotRecognized));
}

// PIN alone: exactly one active person with an offline PIN takes it.
Result<const api::OfflineTellerCredential*> match_by_pin(store::Store& store, const api::OfflineAuthBundle& bundle,
                                                        std::string_view pin) {
  const api::OfflineTellerCredential* match = nullptr;
  for (const api::OfflineTellerCredential& person : bundle.tellers) {
    if (!person.is_active || !pin_fits(person, pin)) continue;
    if (match) return fail(VeltoError::unauthenticated("this PIN belongs to more than one person"));
    // The search goes on after a match, because only the rest of the list can show that the PIN is
    // shared. The pointer leads into bundle.tellers, so the caller must keep the bundle alive
    // while using it.
    match = &person;
  }
  if (!match) return fail(wrong_pin(store));
  return match;
}

// Several active people may share a name, so all of them are collected first and the PIN picks
// among them. Unlike the search by PIN alone, the first fit wins and a second one is not looked
// for.
Result<const api::OfflineTellerCredential*> match_by_name(store::Store& store, const api::OfflineAuthBundle& bundle,
                                                         std::string_view name, std::string_view pin) {
  std::vector<const api::OfflineTellerCredential*> named;
  for (const api::OfflineTellerCredential& person : bundle.tellers) {
    if (person.is_active && ascii_folded_equal(person.name, name)) named.push_back(&person);
  }
  // Quotes the name as it was typed, after trimming, and not the spelling in the bundle.
  const std::string quoted = "\u201c" + std::string(name) + "\u201d";
  if (named.empty()) {
    return fail(VeltoError::unauthenticated("No active user named " + quoted +
                                            " on this device. Check the name, or sign in online once to refresh."));
  }
  // Set as soon as one namesake has a hash. If one of two namesakes has a PIN and it does not fit,
  // the answer is a wrong PIN and is counted; if neither has one, nothing is counted.
  bool any_pin = false;
  for (const api::OfflineTellerCredential* person : named) {
    if (!has_pin(*person)) continue;
    any_pin = true;
    if (pin_fits(*person, pin)) return person;
  }
  if (!any_pin) {
    return fail(VeltoError::unauthenticated(
        quoted + " hasn\u2019t signed in online on this device yet \u2014 connect once to enable offline unlock."));
  }
  return fail(wrong_pin(store));
}

// kv "org_config" as written.
struct OrgConfig {
  std::optional<std::string> org_id;
  std::string currency_code;
  std::optional<double> tax_rate;
  bool tax_inclusive = false;
  std::optional<double> service_charge_rate;
  bool service_charge_taxable = false;
  bool require_table_for_orders = false;

  static constexpr std::string_view json_name = "OrgConfig";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrgConfig;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(org_id).emit(Emit::null_when_none), VELTO_FIELD(currency_code),
                           VELTO_FIELD(tax_rate).emit(Emit::null_when_none), VELTO_FIELD(tax_inclusive),
                           VELTO_FIELD(service_charge_rate).emit(Emit::null_when_none),
                           VELTO_FIELD(service_charge_taxable), VELTO_FIELD(require_table_for_orders));
  }
};

// JSON has no NaN or infinity. Such a rate is written as null, which build_offline_session reads
// back as 0.
std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

void store_offline_bundle(store::Store& store, const api::OfflineAuthBundle& bundle, const SessionState& session) {
  (void)store.kv_set(kOfflineBundleKey, json::to_json(bundle));
  // Written together with the bundle, so that an offline sign-in finds staff and settings from the
  // same online sign-in.
  store_org_config(store, session);
}

void store_org_config(store::Store& store, const SessionState& session) {
  const SessionSnapshot& s = session.snapshot;
  // Filled by position in the declared order of OrgConfig, so a field added there must be added
  // here in the same place.
  const OrgConfig config{s.org_id,        s.currency_code,          finite(s.tax_rate),        s.tax_inclusive,
                         finite(s.service_charge_rate), s.service_charge_taxable, s.require_table_for_orders};
  (void)store.kv_set(kOrgConfigKey, json::to_json(config));
}

// The comparison and the change happen in one update call, so nothing can alter the session
// between them. The copy carries the result out to the two writes that follow.
void set_session_org_settings(SessionSlot& session, store::Store& store, const OrgSalesSettings& settings) {
  std::optional<SessionState> copy;
  session.update([&](SessionState& state) {
    SessionSnapshot& s = state.snapshot;
    // == is false for NaN on either side, so a NaN rate always counts as a change.
    if (s.tax_rate == settings.tax_rate && s.tax_inclusive == settings.tax_inclusive &&
        s.service_charge_rate == settings.service_charge_rate &&
        s.service_charge_taxable == settings.service_charge_taxable &&
        s.require_table_for_orders == settings.require_table_for_orders) {
      return;
    }
    s.tax_rate = settings.tax_rate;
    s.tax_inclusive = settings.tax_inclusive;
    s.service_charge_rate = settings.service_charge_rate;
    s.service_charge_taxable = settings.service_charge_taxable;
    s.require_table_for_orders = settings.require_table_for_orders;
    // Taken after the assignments, so that the stored entries hold the new settings. It also marks
    // that something changed.
    copy = state;
  });
  // Still empty when the update did not run the lambda or found the five settings equal, so an
  // unchanged session causes no writes.
  if (!copy) return;
  store_session_blob(store, *copy);
  store_org_config(store, *copy);
}

Result<api::OfflineAuthBundle> read_offline_bundle(std::string_view text) {
  auto bundle = json::from_json<api::OfflineAuthBundle>(text);
  if (!bundle) return fail(json::to_velto_error(bundle.error(), "offline bundle: json: "));
  return std::move(*bundle);
}

std::optional<std::string> bundle_lan_secret(store::Store& store) {
  auto text = store.kv_get(kOfflineBundleKey);
  // The first test is for a store error and the second for a missing entry. Both mean no secret
  // here, while load_offline_bundle reports them apart.
  if (!text || !*text) return std::nullopt;
  auto value = json::parse(**text);
  if (!value) return std::nullopt;
  const json::Value* secret = value->find("lan_secret");
  const std::string* s = secret == nullptr ? nullptr : secret->as_string();
  if (s == nullptr) return std::nullopt;
  return *s;
}

Result<api::OfflineAuthBundle> load_offline_bundle(store::Store& store) {
  auto text = store.kv_get(kOfflineBundleKey);
  if (!text) return fail(text.error());
  if (!*text) return fail(VeltoError::unauthenticated(std::string(kNoBundle)));
  return read_offline_bundle(**text);
}

Result<PinHolder> offline_verify_pin(store::Store& store, std::string_view pin, std::string_view language) {
  auto bundle = load_offline_bundle(store);
  if (!bundle) return fail(bundle.error());
  // Comes after the load, so a missing bundle is reported even while a wait runs, and before the
  // match, so a refused attempt does not lengthen the count.
  if (auto wait = check_local_pin_wait(store, language); !wait) return fail(wait.error());
  auto match = match_by_pin(store, *bundle, pin);
  if (!match) return fail(match.error());
  // Copies the id and the name out, because the match points into the local bundle, which ends
  // with this call.
  return PinHolder{(*match)->user_id.to_string(), (*match)->name};
}

Result<OfflineMatch> match_offline_person(store::Store& store, std::string_view name, std::string_view pin,
                                          std::string_view language) {
  auto bundle = load_offline_bundle(store);
  if (!bundle) return fail(bundle.error());
  if (auto wait = check_local_pin_wait(store, language); !wait) return fail(wait.error());
  const std::string_view trimmed = rules::trim_white_space(name);
  // The trimmed name makes the choice, so a name of blanks only is treated as no name and the PIN
  // alone must identify the person.
  auto match = trimmed.empty() ? match_by_pin(store, *bundle, pin) : match_by_name(store, *bundle, trimmed, pin);
  if (!match) return fail(match.error());
  // Copies the whole person for the same reason: the bundle does not outlive this function.
  return OfflineMatch{**match, bundle->org_id};
}

Result<SessionState> build_offline_session(store::Store& store, const OfflineMatch& match, std::string_view branch_id) {
  auto text = store.kv_get(kOrgConfigKey);
  if (!text) return fail(text.error());
  // Stays empty when the entry is missing or does not parse, and the lookups below then give their
  // fallbacks. Only a store error ends the call.
  json::Value config;
  if (*text) {
    if (auto parsed = json::parse(**text)) config = std::move(*parsed);
  }
  auto text_of = [&](std::string_view key) {
    const json::Value* v = config.find(key);
    const std::string* s = v == nullptr ? nullptr : v->as_string();
    return s == nullptr ? std::string() : *s;
  };
  // A missing key, a null and a value that is no number all end as 0.0.
  auto number_of = [&](std::string_view key) {
    const json::Value* v = config.find(key);
    if (v == nullptr) return 0.0;
    if (auto d = v->as_double()) return *d;
    return 0.0;
  };
  // The fallback is given per key because the flags do not share one default. It applies only when
  // no boolean is found, so a stored false stays false.
  auto flag_of = [&](std::string_view key, bool fallback) {
    const json::Value* v = config.find(key);
    const auto b = v == nullptr ? std::nullopt : v->as_bool();
    return b ? *b : fallback;
  };
  SessionState state;
  SessionSnapshot& s = state.snapshot;
  s.user_id = match.person.user_id.to_string();
  s.display_name = match.person.name;
  s.role = match.person.role;
  s.org_id = match.org_id.to_string();
  s.branch_id = std::string(branch_id);
  s.currency_code = text_of("currency_code");
  s.tax_rate = number_of("tax_rate");
  s.tax_inclusive = flag_of("tax_inclusive", false);
  s.service_charge_rate = number_of("service_charge_rate");
  // The fallback is true here, although the member in OrgConfig starts as false.
  s.service_charge_taxable = flag_of("service_charge_taxable", true);
  s.require_table_for_orders = flag_of("require_table_for_orders", false);
  return state;
}

}  // namespace velto::session
