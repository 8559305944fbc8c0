// The core's version text, its greeting, and the refusal of an activation code.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace velto::session {

// "0.1.0".
std::string_view core_version_text();

// "Velto core v" + the version + " says hello, " + name.
std::string hello(std::string_view name);

// Validation "activation_code": "activation code not valid".
VeltoError invalid_activation_code_error();

}  // namespace velto::session
