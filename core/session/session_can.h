// Whether a session holds a capability, and the role kind that routes its screens.
//
// session_can, first answer wins:
//   1. a key the catalogue does not list: no;
//   2. the session carries authorisation grants: yes exactly when the key is in their
//      capability list (byte for byte); nothing else is consulted;
//   3. the capability has a permission resource and action: grants_allow of that pair;
//   4. otherwise: yes only when the permissions were loaded and the session's role has a bit
//      among the capability's default roles.
// grants_allow: with the permissions loaded, yes when some permission names exactly this
// resource and action and is granted (a refused duplicate is passed over); without them the
// built-in pairs: orders create/read, payments create, menu_items read, categories read,
// open_tickets create/read/update, kitchen_orders read/update.
//
// session_pos_role: with grants or loaded permissions, by capabilities: "teller" when the
// session can payments.take or till.open; else "waiter" when it cannot kitchen.display.read, or
// can orders.create or tickets.open; else "kitchen". Otherwise by the role word: "waiter",
// "kitchen", anything else "teller".
//
// Pure functions of a copy of the session state; the caller holds or copied the session.
#pragma once

#include <string_view>

#include "core/session/session.h"

namespace velto::session {

bool session_can(const SessionState& state, std::string_view key);
bool grants_allow(const SessionState& state, std::string_view resource, std::string_view action);
std::string_view session_pos_role(const SessionState& state);

}  // namespace velto::session
