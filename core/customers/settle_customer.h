// The customer a sale or a settle carries.
//
// settle_customer_choice decides what a settle does with the bill's customer:
// | case                                                        | choice                     |
// |-------------------------------------------------------------|----------------------------|
// | the session lacks "customers.attach"                        | keep                       |
// | a customer id given, not blank: a UUID / anything else      | set (that UUID) / keep     |
// | none given: the bill's link names a UUID / another text     | set / keep                 |
// | none given: the link says *no customer*                     | clear                      |
// | none given: no link (or one that is not JSON, or unreadable) | keep                       |
//
// apply_settle_customer runs inside the settle's transaction, after its item and row: for set and
// clear it writes the order link under the ticket id (the UUID, or null) and drops the bill's
// unsent customer commands (exact id or id + ":", never a pattern); it always drops the bill's
// link. A database failure fails the settle's transaction. After a committed clear the settle
// queues queue_order_customer(ticket id, none).
//
// reconcile_sale_customer makes a sale's loyalty member win over a differently named customer:
// | member id            | member's customer row        | customer answered                          |
// |----------------------|------------------------------|--------------------------------------------|
// | none or blank        | -                            | the named one, unchanged; no member        |
// | given                | found, named one absent/same | the member's customer                      |
// | given                | found, another one named     | the member's customer, reported            |
// | given                | no row (or "id" not text)    | none (reported when one was named)         |
// The member id is answered unchanged. The report is "customers.one_person", once per sale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/uuid.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::customers {

struct SettleCustomerChoice {
  enum class Kind : std::uint8_t { keep, set, clear };
  Kind kind = Kind::keep;
  Uuid customer_id;  // for set only

  bool operator==(const SettleCustomerChoice&) const = default;
};

SettleCustomerChoice settle_customer_choice(store::Store& store, const session::SessionSlot& session,
                                            std::string_view ticket_id, const std::optional<std::string>& customer_id);

Result<void> apply_settle_customer(sqlite::Connection& conn, std::string_view ticket_id,
                                   const SettleCustomerChoice& choice, std::string_view event_at);

struct SaleCustomer {
  std::optional<std::string> customer_id;
  std::optional<std::string> member_id;

  bool operator==(const SaleCustomer&) const = default;
};

SaleCustomer reconcile_sale_customer(store::Store& store, const session::SessionSlot& session,
                                     const std::optional<std::string>& customer_id,
                                     const std::optional<std::string>& member_id);

}  // namespace velto::customers
