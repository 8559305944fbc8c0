// The 40-line receipt the print benchmarks render: five dishes in turn, every other one with a
// size, 14% tax, paid in cash; names and labels in English or in Arabic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/models/receipts.h"

namespace velto::bench {

// The flag changes only the text (names, size label, payment label); quantities and amounts are
// the same in both languages, so the two receipts differ in script alone.
inline api::ReceiptView receipt_of_40(bool arabic) {
  api::ReceiptView r;
  r.local_order_id = "a1b2-c3d4";
  r.order_number = 1042;
  r.display_number = "A-12";
  r.created_at = "2024-07-01T12:00:00Z";
  const char* names_en[] = {"Latte", "Cappuccino", "Croissant", "Chicken sandwich", "Orange juice"};
  const char* names_ar[] = {"\u0644\u0627\u062a\u064a\u0647", "\u0643\u0627\u0628\u062a\u0634\u064a\u0646\u0648",
                            "\u0643\u0631\u0648\u0627\u0633\u0648\u0646",
                            "\u0633\u0627\u0646\u062f\u0648\u062a\u0634 \u062f\u062c\u0627\u062c",
                            "\u0639\u0635\u064a\u0631 \u0628\u0631\u062a\u0642\u0627\u0644"};
  std::int64_t subtotal = 0;
  for (int i = 0; i < 40; ++i) {
    api::ReceiptLineView line;
    line.name = arabic ? names_ar[i % 5] : names_en[i % 5];
    line.qty = 1 + i % 3;
    line.size_label = i % 2 == 0 ? std::optional<std::string>(arabic ? "\u0643\u0628\u064a\u0631" : "Large") : std::nullopt;
    // Quantity times a unit price that rises by 100 a line: at i = 4 the quantity is 2 and the
    // price 4900, giving 9800.
    line.line_total_minor = line.qty * (4500 + 100 * i);
    line.kind = "item";
    subtotal += line.line_total_minor;
    r.lines.push_back(std::move(line));
  }
  r.subtotal_minor = subtotal;
  // Integer arithmetic in minor units: the 40 lines add up to 510200, so the tax is 71428 and the
  // total 581628. The 14 here and the tax_rate below state the same rate and have to change
  // together.
  r.tax_minor = subtotal * 14 / 100;
  r.tax_rate = 0.14;
  r.total_minor = subtotal + r.tax_minor;
  r.is_cash = true;
  // Tendered equals the total, so no change is due.
  r.amount_tendered_minor = r.total_minor;
  r.payment_label = arabic ? "\u0646\u0642\u062f\u064b\u0627" : "Cash";
  return r;
}

}  // namespace velto::bench
