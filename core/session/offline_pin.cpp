#include "core/session/offline_pin.h"

#include <optional>

#include "api/models/staff.h"
#include "base/crypto.h"

namespace velto::session {

Result<PinHolder> offline_verify_pin(store::Store& store, std::string_view pin) {
  auto text = store.kv_get(kOfflineBundleKey);
  if (!text) return fail(text.error());
  if (!*text) return fail(VeltoError::unauthenticated("no offline bundle cached \u2014 sign in online once first"));
  auto bundle = json::from_json<api::OfflineAuthBundle>(**text);
  if (!bundle) return fail(json::to_velto_error(bundle.error(), "offline bundle: json: "));
  std::optional<PinHolder> match;
  for (const api::OfflineTellerCredential& person : bundle->tellers) {
    if (!person.is_active) continue;
    if (!person.offline_pin_hash.has_value() || !crypto::argon2_verify(person.offline_pin_hash.value(), pin)) continue;
    if (match) return fail(VeltoError::unauthenticated("this PIN belongs to more than one person"));
    match = PinHolder{person.user_id.to_string(), person.name};
  }
  if (!match) return fail(VeltoError::unauthenticated("PIN not recognized."));
  return *match;
}

}  // namespace velto::session
