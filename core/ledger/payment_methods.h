// The branch's cached payment methods as the ledger reads them, and the one cash test of payment
// method codes. One record for every reader of kv "catalog:payment_methods".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto::ledger {

struct PaymentMethodEntry {
  std::string id;
  std::string name;  // the code orders and legs name the method by
  bool is_cash = false;
  bool is_active = true;
  std::optional<std::string> created_at;

  bool operator==(const PaymentMethodEntry&) const = default;
};

// The cash flag of the first entry whose name equals `code` byte for byte (inactive entries too);
// with no such entry, whether `code` is exactly "cash".
bool method_is_cash(std::span<const PaymentMethodEntry> methods, std::string_view code);

}  // namespace velto::ledger
