// This terminal's short device code (kv "device_code"), shared by the till's opening and the
// charge's order numbers: when it is missing, empty or unreadable, the first three characters of
// a new random UUID in upper case, stored (a failed store is ignored: the code is used all the
// same).
#pragma once

#include <string>

#include "core/store/store.h"

namespace velto::session {

std::string ensure_device_code(store::Store& store);

}  // namespace velto::session
