// The synced open-ticket rows the bill and kitchen benchmarks store: `lines` lines of two flat
// whites each, with the bill the server would send for them (service 10 %, tax 14 % on top).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace velto::bench {

// The kind fills the first group and n the last twelve hex digits, so ids of different kinds never
// meet: uuid_of(2, 10) is 00000002-0000-4000-8000-00000000000a. The buffer holds those 36
// characters and the closing null.
inline std::string uuid_of(int kind, int n) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, n);
  return text;
}

// `branch` goes into the text as it is, with no JSON escaping, so it must hold no quotes or
// backslashes.
inline std::string open_ticket_row(std::string_view branch, int t, int lines) {
  std::string items;
  for (int l = 0; l < lines; ++l) {
    if (l > 0) items += ",";
    // Line ids run on from ticket to ticket (ticket 3 of 4 lines takes 12 to 15), which keeps them
    // unique only while every ticket has the same number of lines.
    items += R"({"id":")" + uuid_of(2, t * lines + l) +
             R"(","line":{"name":"Flat white","qty":2,"size_label":"Large","modifiers":["oat milk","extra shot"]},)"
             R"("line_total":1300,"menu_item_id":")" + uuid_of(3, l) +
             R"(","round_fired_at":"2024-07-15T09:00:00Z","round_number":1,"voided":false})";
  }
  // Whole-number arithmetic that drops fractions: 2 lines give 2600, service 260, tax 2860 * 14 /
  // 100 = 400 and a total of 3260. The 1300 must match the line_total written above.
  const std::int64_t subtotal = 1300 * static_cast<std::int64_t>(lines);
  const std::int64_t service = subtotal / 10;
  const std::int64_t tax = (subtotal + service) * 14 / 100;
  const std::string sub = std::to_string(subtotal);
  return R"({"bill":{"discount_amount":0,"service_charge_amount":)" + std::to_string(service) +
         R"(,"service_charge_rate":0.1,"subtotal":)" + sub + R"(,"tax_amount":)" + std::to_string(tax) +
         R"(,"tax_inclusive":false,"tax_rate":0.14,"total":)" + std::to_string(subtotal + service + tax) +
         R"(},"branch_id":")" + std::string(branch) + R"(","customer_name":"Table guest","guest_count":4,"id":")" +
         uuid_of(1, t) + R"(","items":[)" + items + R"(],"opened_at":"2024-07-15T08:30:00Z","opened_by":")" +
         uuid_of(4, 1) + R"(","opened_by_name":"Mona","ready":false,"status":"open","subtotal":)" + sub +
         R"(,"table_id":")" + uuid_of(5, t) + R"(","ticket_ref":"T-)" + std::to_string(t) + R"("})";
}

}  // namespace velto::bench
