/*
 * Decides by the first name match, so a listed "cash" entry can still say false.
 */
#include "core/ledger/payment_methods.h"

namespace velto::ledger {

bool method_is_cash(std::span<const PaymentMethodEntry> methods, std::string_view code) {
  for (const PaymentMethodEntry& m : methods) {
    if (m.name == code) return m.is_cash;
  }
  return code == "cash";
}

}  // namespace velto::ledger
