// The one step that changes the session in force: every sign-in, offline sign-in, restore and
// sign-out puts its session through replace_session, so the session in force and the stored one
// never part.
//
// replace_session puts `state` in force in `slot` (none: nobody) with "session:blob" written (none:
// deleted), "session:signed_in_before" set (a sign-out leaves it) and, with `write_active_user`,
// "till:active_user" set to the session's user (deleted for an empty one), in one store transaction, and only while `still_current` (empty: always) answers
// true inside it: a session change that began meanwhile wins, and this one changes nothing (false).
// A write that fails is dropped: the session is put in force all the same. When the store cannot
// begin a transaction, `still_current` is asked outside one and the state put in force when it
// answers true.
#pragma once

#include <functional>
#include <optional>

#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::session {

bool replace_session(store::Store& store, SessionSlot& slot, std::optional<SessionState> state, bool write_active_user,
                     const std::function<bool()>& still_current);

}  // namespace velto::session
