/*
 * Stores the customer chosen for an order or a ticket as a small JSON value in the key-value
 * table, one key per order or ticket. Writes build the text with link_value_text, and reads go
 * back through read_link_value. The functions ending in _on work on the caller's connection, so
 * they can share its transaction. Deleting a ticket's link and deleting its queued commands are
 * separate steps, and neither does the other.
 */
#include "core/customers/customer_links.h"

#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::customers {

namespace {

constexpr std::string_view kTicketCustomerCommand = "ticket-customer:";

// Passes a failed read on as an error. A missing key and unreadable text both become an empty
// optional, so callers cannot tell them apart.
Result<std::optional<CustomerLink>> read_link(Result<std::optional<std::string>> value) {
  if (!value) return fail(std::move(value.error()));
  if (!*value) return std::optional<CustomerLink>{};
  return read_link_value(**value);
}

}  // namespace

std::string order_customer_key(std::string_view order_key) {
  return std::string(kOrderCustomerPrefix) + std::string(order_key);
}

std::string ticket_customer_key(std::string_view ticket_id) {
  return std::string(kTicketCustomerPrefix) + std::string(ticket_id);
}

// Two kinds of "none" differ here: text that does not parse gives no link, while
// {"customer_id":null} gives a link that names no customer.
std::optional<CustomerLink> read_link_value(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::nullopt;
  CustomerLink link;
  if (const json::Value* id = parsed->find("customer_id"); id != nullptr && id->as_string() != nullptr) {
    link.customer_id = *id->as_string();
  }
  return link;
}

// Writes the null explicitly, but leaves sent_seq out when absent. For c1 and 7 the text is
// {"customer_id":"c1","sent_seq":7}.
std::string link_value_text(const CustomerLink& link, std::optional<std::int64_t> sent_seq) {
  json::Object value;
  value.set("customer_id", link.customer_id ? json::Value(*link.customer_id) : json::Value(nullptr));
  if (sent_seq) value.set("sent_seq", json::Value(*sent_seq));
  return json::to_string(json::Value(std::move(value)));
}

Result<std::optional<CustomerLink>> read_order_customer_link(store::Store& store, std::string_view order_key) {
  return read_link(store.kv_get(order_customer_key(order_key)));
}

Result<std::optional<CustomerLink>> read_ticket_customer_link(store::Store& store, std::string_view ticket_id) {
  return read_link(store.kv_get(ticket_customer_key(ticket_id)));
}

Result<std::optional<CustomerLink>> read_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id) {
  return read_link(store::kv_value_on(conn, ticket_customer_key(ticket_id)));
}

Result<void> write_order_customer_link_on(sqlite::Connection& conn, std::string_view order_key,
                                          const CustomerLink& link, std::string_view updated_at) {
  return store::kv_set_on(conn, order_customer_key(order_key), link_value_text(link), updated_at);
}

Result<void> write_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id,
                                           const CustomerLink& link, std::optional<std::int64_t> sent_seq,
                                           std::string_view updated_at) {
  return store::kv_set_on(conn, ticket_customer_key(ticket_id), link_value_text(link, sent_seq), updated_at);
}

Result<void> delete_ticket_customer_link_on(sqlite::Connection& conn, std::string_view ticket_id) {
  return store::kv_delete_on(conn, ticket_customer_key(ticket_id));
}

// A failed scan gives an empty map, the same as no links. A ticket mapped to nullopt has a link
// without a customer, so test for the key before its value.
std::map<std::string, std::optional<std::string>> linked_ticket_customers(store::Store& store) {
  std::map<std::string, std::optional<std::string>> links;
  auto entries = store.kv_scan_prefix(kTicketCustomerPrefix);
  if (!entries) return links;
  for (const auto& [key, value] : *entries) {
    auto link = read_link_value(value);
    if (!link) continue;
    links[key.substr(kTicketCustomerPrefix.size())] = std::move(link->customer_id);
  }
  return links;
}

std::string ticket_customer_command_id(std::string_view ticket_id) {
  return std::string(kTicketCustomerCommand) + std::string(ticket_id);
}

// For ticket t1 this removes ticket-customer:t1 and ticket-customer:t1:2 but not
// ticket-customer:t12. The brackets around the OR keep the status and in-flight conditions
// applying to both forms.
Result<std::int64_t> delete_unsent_ticket_customer_commands_on(sqlite::Connection& conn, std::string_view ticket_id) {
  // An exact prefix: substr compares bytes; LIKE would read "%" and "_" in the id as wildcards.
  auto deleted = conn.execute(
      "DELETE FROM outbox WHERE (id=?1 OR substr(id,1,length(?1)+1)=?1||':') AND status IN ('pending','dead') "
      "AND seq NOT IN " VELTO_OUTBOX_FLYING,
      ticket_customer_command_id(ticket_id));
  if (!deleted) return fail(sqlite::to_velto_error(deleted.error()));
  return *deleted;
}

}  // namespace velto::customers
