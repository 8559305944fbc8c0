// The branch's customer directory: the customers the pull brought ("customer" rows of sync_rows)
// and those made on this terminal, as the one view every screen shows.
//
// A view is built from a row with the context of its call (CustomerViewContext, gathered once):
// | view field      | from                                                                        |
// |-----------------|-----------------------------------------------------------------------------|
// | id, name        | the row's text "id" and "name"; a row without either gives no view          |
// | phone           | the row's "phone" when not blank, only while the session holds "customers.view" |
// | phone_masked    | "•••• " + the last four of the phone's digits (four or more), whatever the right |
// | member_id       | "loyalty_customer_id" when text; else "id" when "is_member" is true         |
// | pending         | its "create_customer" command is open (pending, in flight or dead)          |
// | balance_label   | members only: "points_balance" ("visits_balance" in a visits programme), an |
// |                 | integer, then a space and the unit; no label for any other value            |
// | source          | the row's "source" when text                                                |
//
// create_customer writes the row and its "create_customer" command in one transaction: both or
// neither. The row holds "id" (a new UUID v4), "loyalty_customer_id" null, "name", "phone" and
// "phone_key" (null without a phone) and "updated_at", seq 0; the command's payload is
// {"branch_id", "id", "name", "phone"}, id and key "customer:" + the id, entity ("customer", id),
// event time the plain UTC now. The caller starts the outbox drain after it.
//
// Searching (customer_search_index.h keeps what it reads of each row) ranks rows (an empty query: every named row at 3; a phone-like query, one with three
// or more digits making at least half its non-blank characters, by phone only: the normal form
// equal 0, the digits holding the query's digits 1; any other query by name, lower-cased: a
// prefix 0, a word's prefix 1, anywhere 2), sorts by rank then lower-cased name (stable), keeps 50.
//
// Reads take the store lock per statement; capability checks read the session. Session failures
// (not signed in, no branch) are returned; database failures are internal "db: ...".
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/checkout_cloud.h"
#include "api/models/customers.h"
#include "base/error.h"
#include "base/json/value.h"
#include "base/time/clock.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"
#include "core/store/names.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::customers {

inline constexpr std::string_view kCustomerRowType = store::row::customer;
inline constexpr std::string_view kCreateCapability = "customers.create";
inline constexpr std::string_view kViewCapability = "customers.view";
inline constexpr std::string_view kAttachCapability = "customers.attach";
inline constexpr std::string_view kAddressesCapability = "customers.addresses.view";
inline constexpr std::size_t kSearchLimit = 50;

struct CustomerView {
  std::string id;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> phone_masked;
  std::optional<std::string> member_id;
  bool pending = false;
  bool is_member = false;
  std::optional<std::string> balance_label;
  std::optional<std::string> source;

  bool operator==(const CustomerView&) const = default;
};

struct CustomerViewContext {
  bool show_phone = false;
  std::set<std::string, std::less<>> pending_ids;
  std::string programme_mode;
  std::string locale;
};

struct CustomerAddressView {
  std::string id;
  std::optional<std::string> label;
  std::string address;
  std::optional<std::string> notes;
  std::int32_t use_count = 0;

  bool operator==(const CustomerAddressView&) const = default;
};

// Forbidden (resource "customers", action the key) unless the session grants the key.
Result<void> require_customer_capability(const session::SessionSlot& session, std::string_view key);

// Never fails: an unreadable outbox gives no pending ids, unreadable settings an empty mode.
CustomerViewContext customer_view_context(store::Store& store, const session::SessionSlot& session, std::string locale);
// The same for these rows only: a row's id is pending when its own "create_customer" command (the
// one create_customer queues, entity "customer" and that id) is open. Read by id, so a view of a
// few rows costs no read of the whole outbox.
CustomerViewContext customer_view_context_of_rows(store::Store& store, const session::SessionSlot& session,
                                                  std::string locale, const std::vector<json::Value>& rows);
std::optional<CustomerView> customer_view_from_row(const CustomerViewContext& context, const json::Value& row);
// The first row whose text "id" is the key, else the first whose text "loyalty_customer_id" is.
const json::Value* find_customer_row(const std::vector<json::Value>& rows, std::string_view key);

// "customers.create"; the name trimmed (empty: validation "name", "customers.name_required"); a
// phone not blank must normalise (else validation "phone", "customers.phone_invalid").
Result<CustomerView> create_customer(store::Store& store, const session::SessionSlot& session,
                                     const session::OpStamp& stamp, const Clock& clock, std::string locale,
                                     std::string_view name, const std::optional<std::string>& phone);
// "customers.attach" or "customers.view".
Result<std::vector<CustomerView>> search_customers(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view query);
Result<std::optional<CustomerView>> customer_by_id(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view id);
Result<std::optional<CustomerView>> customer_for_member(store::Store& store, const session::SessionSlot& session,
                                                        std::string locale, std::string_view member_id);
// The order's customer: the local link wins while an attach or settle of the order is open (or
// when the ledger does not know); otherwise the ledger row's.
// Each order's customer phone in its canonical form ("" with none): the delivery block's phone,
// else the phone of the order's customer (as `order_customer` finds it). All "" for a session that
// may not see phones. Refuses nobody signed in.
Result<std::vector<std::string>> order_phone_keys(store::Store& store, const session::SessionSlot& session,
                                                  const std::vector<std::string>& order_ids);
Result<std::optional<CustomerView>> order_customer(store::Store& store, const session::SessionSlot& session,
                                                   std::string locale, std::string_view order_id);

CustomerAddressView customer_address_view(const api::CustomerAddress& address);

// A customer's saved addresses from the service: "customers.addresses.view"; offline: offline
// "customers.addresses_offline"; an id that is not a UUID: validation "customer_id", nothing sent;
// then the one fetch for the id's canonical form, bounded on `sleeper`, on the calling thread.
Result<std::vector<CustomerAddressView>> customer_addresses(const session::SessionSlot& session,
                                                            const api::CheckoutCloud& cloud, Sleeper& sleeper,
                                                            std::string_view locale, std::string_view customer_id);

}  // namespace velto::customers
