/*
 * Asks the core for a customer by id and gives QML an undefined value for no scope, empty id,
 * failure or unknown customer.
 */
#include "checkout/linked_customer_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;

QVariant LinkedCustomerNotifier::lookup(const QString& customer_id) const {
  if (!shared_ || customer_id.isEmpty()) return {};
  const auto r = api::customer_by_id(shared_->core(), customer_id);
  if (!r.ok() || !r.value()) return {};
  return QVariant::fromValue(*r.value());
}

}  // namespace velto::ui::checkout
