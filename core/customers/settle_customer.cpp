/*
 * Decides which customer a settle or a sale carries, and records a settle's decision. The choice
 * is made first, from the session and the bill's link; applying it then runs on the caller's
 * connection and removes that link, so the two cannot be swapped. Reconciling a sale's member with
 * its customer is separate and writes nothing.
 */
#include "core/customers/settle_customer.h"

#include <utility>

#include "core/customers/customer_directory.h"
#include "core/customers/customer_links.h"
#include "core/obs/report.h"
#include "core/session/core_can.h"
#include "core/store/sync_rows.h"
#include "rules/text.h"

namespace velto::customers {

namespace {

// Text that is not a UUID gives the default choice, keep, so a malformed id neither sets nor
// clears a customer.
SettleCustomerChoice choice_of_text(std::string_view text) {
  auto id = Uuid::parse(text);
  if (!id) return {};
  return {SettleCustomerChoice::Kind::set, *id};
}

}  // namespace

SettleCustomerChoice settle_customer_choice(store::Store& store, const session::SessionSlot& session,
                                            std::string_view ticket_id, const std::optional<std::string>& customer_id) {
  if (!session::core_can(session, kAttachCapability)) return {};
  if (customer_id) {
    const std::string_view given = rules::trim_white_space(*customer_id);
    // A given id that is not blank ends the decision here, even when it is malformed; the link is
    // read only for a missing or blank one.
    if (!given.empty()) return choice_of_text(given);
  }
  auto link = read_ticket_customer_link(store, ticket_id);
  if (!link || !*link) return {};
  if (!(*link)->customer_id) return {SettleCustomerChoice::Kind::clear, {}};
  return choice_of_text(*(*link)->customer_id);
}

Result<void> apply_settle_customer(sqlite::Connection& conn, std::string_view ticket_id,
                                   const SettleCustomerChoice& choice, std::string_view event_at) {
  // Keep writes no order link and leaves the unsent commands queued, so a choice this settle did
  // not take over can still be sent.
  const bool names = choice.kind != SettleCustomerChoice::Kind::keep;
  if (names) {
    CustomerLink link;
    // For clear the link's id stays empty, which is stored as *no customer* and not as a missing
    // entry.
    if (choice.kind == SettleCustomerChoice::Kind::set) link.customer_id = choice.customer_id.to_string();
    if (auto w = write_order_customer_link_on(conn, ticket_id, link, event_at); !w) return w;
  }
  if (auto d = delete_ticket_customer_link_on(conn, ticket_id); !d) return d;
  if (names) {
    if (auto d = delete_unsent_ticket_customer_commands_on(conn, ticket_id); !d) return fail(std::move(d.error()));
  }
  return {};
}

SaleCustomer reconcile_sale_customer(store::Store& store, const session::SessionSlot& session,
                                     const std::optional<std::string>& customer_id,
                                     const std::optional<std::string>& member_id) {
  if (!member_id || rules::trim_white_space(*member_id).empty()) return {customer_id, std::nullopt};
  std::vector<json::Value> rows;
  // Without a branch the rows stay empty, so the member is not found and the sale carries no
  // customer.
  if (auto branch = session.branch_id()) rows = store::sync_rows_read_type(store, *branch, kCustomerRowType);
  std::optional<std::string> members_customer;
  if (const json::Value* row = find_customer_row(rows, *member_id)) {
    if (const json::Value* id = row->find("id"); id != nullptr && id->as_string() != nullptr) {
      members_customer = *id->as_string();
    }
  }
  // An empty optional differs from any named id, so a named customer is also reported when the
  // member has no row.
  if (customer_id && customer_id != members_customer) {
    obs::report_background_error("customers.one_person", obs::ReportLevel::warning,
                                 "a sale named a customer who is not its member; the member stands");
  }
  return {members_customer, member_id};
}

}  // namespace velto::customers
