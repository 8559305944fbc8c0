// The status steps, the cancel, the extra preparation time and the finalise of a delivery order,
// the fetch of one order and the switch of a channel's intake: straight calls to the cloud
// service, never queued (offline they fail). A reply that reads is merged into the order's synced
// row (patch_delivery_row; its failure is not the call's) before the answer is built; a failure of
// any kind stores nothing.
//
// Every call that names an order first reads its id as a UUID (the ids the service gives are
// UUIDs): any other text is validation "order_id" "bad order id" and nothing is sent, so no id
// ("..", "a/b") can reach another path of the service. The id goes out in lower-case hyphenated
// form.
//
// advance_delivery_status: the caller's status word, compared whole and byte for byte:
//   received -> confirmed -> preparing -> ready -> out_for_delivery; anything else is
//   validation "status" "no further status" and nothing is sent.
// post_delivery_status sends any word as given and returns the view of the server's order, with
// the branch's preparation minutes (branch_delivery_prep_minutes, as the list uses) and the
// payment label in `locale`.
// post_delivery_finalize checks, in this order and before sending: the payment method id
// (matched whole against the cached methods' ids; validation "payment_method" "unknown payment
// method"), the current till (none or not "open": validation "shift" "no open shift"), its id
// (not a UUID: validation "till_id" "bad shift id"); it sends the method's name and the till id
// in lower-case hyphenated form. The terminal makes nothing of its own for the sale (no ledger
// row, outbox item or receipt): the cloud service makes it, once, and refuses a second finalise.
//
// cancel_delivery_order sends {"reason":R,"restore_inventory":B}: R the reason untouched, or null
// when there is none or it is only white space. set_delivery_prep_time sends
// {"extra_prep_minutes":N}; N above 2147483647 (the service reads a signed 32-bit number) is
// validation "extra_prep_minutes" "amount is out of range" and nothing is sent.
// fetch_delivery_order (an order this terminal does not hold) answers the view of the server's
// order and stores nothing. set_delivery_accepting sends {"branch_id":..,"channel":..,"mode":..}
// (the branch in lower-case hyphenated form; a branch id that is not a UUID is validation
// "branch_id" "bad branch id", nothing sent; channel and mode as given) and, only after the
// service answered with settings that read, writes them into the branch's settings
// (session::patch_branch_settings_row, which drops a store failure) before answering their view.
//
// Calls for one order id run one at a time in this process, so two finalises (or a finalise
// and a status step) of one order reach the service one after the other. Failures: the
// frame's, through net::api_error_to_core (offline or transient; classify_api_error of the
// status and body; internal "decode: ..."), and offline "the server did not answer in time"
// after the call limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/delivery/delivery_order_view.h"
#include "core/net/bounded_call.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store
namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::delivery {

struct DeliveryFinalizeView {
  std::string order_id;
  std::optional<std::string> order_ref;  // none when absent, null or empty
  std::vector<std::string> warnings;

  bool operator==(const DeliveryFinalizeView&) const = default;
};

// What a delivery call reads of the core: the signed-in branch (none signed out: the row is not
// patched), the language of the answer, the call limit.
struct DeliveryCallContext {
  store::Store& store;
  const net::NetState& net;
  std::optional<std::string> branch_id;
  std::string locale;
  Sleeper& sleeper;  // counts the call limit (the core's; a test's manual clock)
  std::chrono::milliseconds limit = net::kServerCallLimit;
};

// The next status of the preparation sequence, or none.
std::optional<std::string_view> next_delivery_status(std::string_view current);

Result<DeliveryOrderView> post_delivery_status(const DeliveryCallContext& context, std::string_view order_id,
                                               std::string_view status);
Result<DeliveryOrderView> advance_delivery_status(const DeliveryCallContext& context, std::string_view order_id,
                                                  std::string_view current_status);
Result<DeliveryFinalizeView> post_delivery_finalize(const DeliveryCallContext& context, std::string_view order_id,
                                                    std::string_view payment_method_id);
Result<DeliveryOrderView> cancel_delivery_order(const DeliveryCallContext& context, std::string_view order_id,
                                                const std::optional<std::string>& reason, bool restore_inventory);
Result<DeliveryOrderView> set_delivery_prep_time(const DeliveryCallContext& context, std::string_view order_id,
                                                 std::uint32_t extra_minutes);
Result<DeliveryOrderView> fetch_delivery_order(const DeliveryCallContext& context, std::string_view order_id);
Result<DeliverySettingsView> set_delivery_accepting(const DeliveryCallContext& context, std::string_view branch_id,
                                                    std::string_view channel, std::string_view mode,
                                                    const session::SessionSlot& session);

// The settings answer from a stored section (synced or cached; none: the defaults), with
// kv "cache:delivery_prep_minutes" set to its preparation minutes (a failed write is dropped).
DeliverySettingsView delivery_settings_answer(store::Store& store, const std::optional<json::Value>& section);

}  // namespace velto::delivery
