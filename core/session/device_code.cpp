/*
 * Returns the stored device code or makes one on first use, so later calls agree once the write
 * has succeeded.
 */
#include "core/session/device_code.h"

#include <cctype>

#include "base/uuid.h"

namespace velto::session {

std::string ensure_device_code(store::Store& store) {
  if (auto stored = store.kv_get("device_code"); stored && *stored && !(*stored)->empty()) return **stored;
  std::string code = Uuid::v4().to_string().substr(0, 3);
  // std::toupper needs a value that fits unsigned char, hence the inner cast.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  (void)store.kv_set("device_code", code);
  return code;
}

}  // namespace velto::session
