// The customer links: kv entries that hold a customer chosen on this terminal for an order or an
// open bill until the server reflects it.
//
// | link                | key                            | value                                            |
// |---------------------|--------------------------------|--------------------------------------------------|
// | order customer      | "order_customer:" + order key  | {"customer_id": id or null}                      |
// | ticket customer     | "ticket_customer:" + ticket id | {"customer_id": id or null[, "sent_seq": n]}     |
//
// A text "customer_id" names that customer, anything else there (null, a number, no member) means
// *no customer*, chosen on purpose; a missing entry, or a value that is not JSON, means nothing
// was chosen here. Values are written with their keys in byte order through the kv upsert, the
// update time being the RFC 3339 time of the change.
//
// The `_on` forms run on a connection the caller holds (inside its transaction); the others take
// the store lock for their one statement. Failures are internal "db: " + the database's text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::customers {

inline constexpr std::string_view kOrderCustomerPrefix = "order_customer:";
inline constexpr std::string_view kTicketCustomerPrefix = "ticket_customer:";

std::string order_customer_key(std::string_view order_key);
std::string ticket_customer_key(std::string_view ticket_id);

// What a link says when there is one: the customer, or none for *no customer*.
struct CustomerLink {
  std::optional<std::string> customer_id;

  bool operator==(const CustomerLink&) const = default;
};

// A link value's text read: none when it is not JSON; else the text "customer_id", or *no customer*.
std::optional<CustomerLink> read_link_value(std::string_view text);
// {"customer_id": ...} and, for a bill whose command was replayed, "sent_seq".
std::string link_value_text(const CustomerLink& link, std::optional<std::int64_t> sent_seq = std::nullopt);

// The link of an order or a bill; none when there is no readable entry.
Result<std::optional<CustomerLink>> read_order_customer_link(store::Store& store, std::string_view order_key);
Result<std::optional<CustomerLink>> read_ticket_customer_link(store::Store& store, std::string_view ticket_id);
Result<std::optional<CustomerLink>> read_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id);

Result<void> write_order_customer_link_on(sqlite::Connection& conn, std::string_view order_key,
                                          const CustomerLink& link, std::string_view updated_at);
Result<void> write_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id,
                                           const CustomerLink& link, std::optional<std::int64_t> sent_seq,
                                           std::string_view updated_at);
Result<void> delete_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id);

// Every bill link, ticket id to its customer (none for *no customer*); entries whose value is not
// JSON are left out. A failed read gives no entries.
std::map<std::string, std::optional<std::string>> linked_ticket_customers(store::Store& store);

// The id of a bill's customer command: "ticket-customer:" + the ticket id.
std::string ticket_customer_command_id(std::string_view ticket_id);

// Drops the bill's customer commands that were not sent (pending or dead): the item whose id is
// ticket_customer_command_id(ticket_id) exactly, and those whose id is it followed by ":" and
// anything. The ticket id is compared as text, never as a pattern, so "%" or "_" in it match only
// themselves. Items in flight stay. The number deleted.
Result<std::int64_t> delete_unsent_ticket_customer_commands_on(sqlite::Connection& conn, std::string_view ticket_id);

}  // namespace velto::customers
