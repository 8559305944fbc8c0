/*
 * Keeps the part of a reply that is not its value in one variant, whose index is the state: 0 for
 * no failure, 1 for the core's error, 2 for the bridge's fault. error() and fault() each ask for
 * their own index, so at most one of them is non-null.
 */
#include "core_bridge/reply.h"

#include <QtGlobal>

#include "core_bridge/ui_text.h"

namespace velto::ui::core_bridge {

// Starting as a fault makes a default-built Reply answer ok() with false and still give a reason.
ReplyFailure::ReplyFailure() : state_(std::in_place_index<2>, Fault::not_initialised()) {}
ReplyFailure::ReplyFailure(VeltoError error) : state_(std::in_place_index<1>, std::move(error)) {
  // Staff read what happened and what to do (ui_text.h); the store's own words stay in the log.
  const VeltoError& e = std::get<1>(state_);
  // Uses the stored copy, since the parameter was moved from above.
  if (!storage_refusal_key(e).isEmpty()) qWarning("velto: the terminal's store refused a write: %s", qPrintable(e.text_form()));
}
ReplyFailure::ReplyFailure(Fault fault) : state_(std::in_place_index<2>, std::move(fault)) {}
ReplyFailure::ReplyFailure(None) : state_(std::in_place_index<0>) {}
ReplyFailure ReplyFailure::none() { return ReplyFailure(None{}); }
ReplyFailure::ReplyFailure(const ReplyFailure&) = default;
ReplyFailure::ReplyFailure(ReplyFailure&&) noexcept = default;
ReplyFailure& ReplyFailure::operator=(const ReplyFailure&) = default;
ReplyFailure& ReplyFailure::operator=(ReplyFailure&&) noexcept = default;
ReplyFailure::~ReplyFailure() = default;

const VeltoError* ReplyFailure::error() const { return std::get_if<1>(&state_); }
const Fault* ReplyFailure::fault() const { return std::get_if<2>(&state_); }

void ReplyFailure::no_value() { throw std::bad_variant_access(); }

}  // namespace velto::ui::core_bridge
