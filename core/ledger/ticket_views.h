// The views of an open ticket (a table's bill) that tables, delivery, the checkout and the feeds
// share: the ticket, its lines and its priced bill, in the field order the bridge sends them.
//
// ticket_bill_for_subtotal prices a ticket's bill from a subtotal: the discount ("fixed" minor
// units, "percentage" a percent, a rate above 1 read as a percent; a kind without a value or any
// other word is no discount), then the service charge and tax (rules::tax_on_amount) at the given
// rates and flags. With the waiver the service charge is 0 and `service_charge_waived_amount` holds
// what it would have been. Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::ledger {

// The priced bill of an open ticket.
struct TicketBillView {
  std::int64_t subtotal = 0;
  std::int64_t discount = 0;
  std::int64_t service_charge = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
  double tax_rate = 0.0;
  double service_charge_rate = 0.0;
  bool tax_inclusive = false;
  bool service_charge_taxable = false;
  std::int64_t service_charge_waived_amount = 0;

  bool operator==(const TicketBillView&) const = default;
};

// One line of an open ticket's bill (or of a delivery order) as the UI shows it.
struct TicketLineView {
  std::string id;  // empty for a line that has none (a delivery line, a queued round's line)
  std::optional<std::string> menu_item_id;
  std::string name;
  std::int32_t quantity = 0;
  std::optional<std::string> size_label;
  std::vector<std::string> modifiers;
  std::int64_t line_total_minor = 0;
  bool voided = false;  // also while a void of the line is still queued
  std::int32_t round_number = 0;
  std::string round_label;  // the round's fire time, RFC 3339
  bool combo = false;

  bool operator==(const TicketLineView&) const = default;
};

// An open ticket as the UI shows it.
struct TicketView {
  std::string id;
  std::optional<std::string> ticket_ref;
  std::optional<std::string> table_id;
  std::string status;
  bool ready = false;  // set only while the ticket is open
  std::optional<std::string> customer_name;
  std::optional<std::string> customer_id;
  std::optional<std::string> opened_by_name;  // never empty
  std::optional<std::int32_t> guest_count;
  std::int64_t subtotal = 0;  // less the lines a queued void took off, never below 0
  std::optional<TicketBillView> bill;
  std::optional<std::string> order_id;
  std::string opened_at;  // RFC 3339
  bool queued = false;    // not yet synced: the UI shows it as queued
  std::vector<TicketLineView> lines;

  bool operator==(const TicketView&) const = default;
};

// A bill's discount as a kind word and an optional value.
struct TicketDiscount {
  std::string kind;  // "fixed", "percentage"; any other word is no discount
  std::optional<double> value;
};

// The rates and flags a ticket's bill is priced with.
struct TicketRates {
  double tax_rate = 0;
  double service_charge_rate = 0;
  bool tax_inclusive = false;
  bool service_charge_taxable = false;
};

TicketBillView ticket_bill_for_subtotal(std::int64_t subtotal, const TicketRates& rates,
                                        const std::optional<TicketDiscount>& discount, bool waive_service_charge);

}  // namespace velto::ledger
