/*
 * Supplies the fixed version text, a greeting built from it and a ready-made validation error;
 * none of them keeps state.
 */
#include "core/session/core_version.h"

namespace velto::session {

std::string_view core_version_text() { return "0.1.0"; }

std::string hello(std::string_view name) {
  return "Velto core v" + std::string(core_version_text()) + " says hello, " + std::string(name);
}

VeltoError invalid_activation_code_error() {
  return VeltoError::validation("activation_code", "activation code not valid");
}

}  // namespace velto::session
