/*
 * Sends delivery actions to the cloud service and turns the replies into the views the callers
 * get. The calls check their arguments first, read the api configuration from the context and go
 * out through net::bounded_server_call. Calls that change an order also hold a process-wide lock
 * keyed by the order's id, while the fetch and the intake switch go without it. Replies that are
 * an order meet in order_answer, which merges them into the row before it builds the view; the
 * finalise has its own reply shape and does its locking and merging itself.
 */
#include "core/delivery/delivery_calls.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "api/delivery_api.h"
#include "rules/text.h"
#include "base/uuid.h"
#include "core/delivery/delivery_rows.h"
#include "core/menu/item_names.h"
#include "core/menu/payment_methods.h"
#include "core/net/net_state.h"
#include "core/session/settings_patch.h"
#include "core/session/settings_refresh.h"
#include "core/store/store.h"
#include "core/till/current_till.h"

namespace velto::delivery {

namespace {

// One lock per order id while a call of that order is under way; the entry goes with its last
// holder, so the map holds only the orders being called.
class OrderCallLocks {
 public:
  // One caller's turn on an order: the constructor blocks until the order's mutex is free, the
  // destructor gives it up and lets the map entry go if nobody else needs it.
  class Held {
   public:
    Held(OrderCallLocks& owner, std::string id, std::shared_ptr<std::mutex> mutex)
        : owner_(owner), id_(std::move(id)), mutex_(std::move(mutex)), lock_(*mutex_) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
      // Unlocked before release, which may drop the last reference and destroy the mutex;
      // destroying a locked mutex is undefined. lock_ owns nothing afterwards, so its own
      // destructor does not touch the mutex again.
      lock_.unlock();
      owner_.release(id_, std::move(mutex_));
    }

   private:
    OrderCallLocks& owner_;
    std::string id_;
    // Declared before lock_, because members are initialised in declaration order and lock_ locks
    // *mutex_.
    std::shared_ptr<std::mutex> mutex_;
    std::unique_lock<std::mutex> lock_;
  };

  std::unique_ptr<Held> hold(std::string_view id) {
    std::shared_ptr<std::mutex> mutex;
    {
      std::lock_guard guard(map_mutex_);
      auto& entry = locks_[std::string(id)];
      if (!entry) entry = std::make_shared<std::mutex>();
      // The copy is taken under map_mutex_, so a waiter is counted before any release can look.
      // With one holder and one waiter the count is 3 (map, holder, waiter); the holder's release
      // leaves 2 and keeps the entry, the waiter's leaves 1 and erases it.
      mutex = entry;
    }
    // The wait for the order's mutex happens here, in Held's constructor, after map_mutex_ is free
    // again. Waiting with map_mutex_ held would stall calls of other orders and stop the present
    // holder in release, which needs the same lock.
    return std::make_unique<Held>(*this, std::string(id), std::move(mutex));
  }

 private:
  void release(const std::string& id, std::shared_ptr<std::mutex> mutex) {
    std::lock_guard guard(map_mutex_);
    auto it = locks_.find(id);
    // The caller's own reference goes first, so that a count of 1 means the map alone still has
    // the mutex.
    mutex.reset();
    if (it != locks_.end() && it->second.use_count() == 1) locks_.erase(it);
  }

  std::mutex map_mutex_;
  std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> locks_;
};

// One set of locks for the whole process, built on first use, so calls made with different
// contexts still exclude each other.
OrderCallLocks& order_call_locks() {
  static OrderCallLocks locks;
  return locks;
}

// The row's write-back; its failure is not the call's (the next pull brings the server's copy).
void store_reply(const DeliveryCallContext& context, const api::DeliveryOrder& order) {
  if (!context.branch_id) return;
  (void)patch_delivery_row(context.store, *context.branch_id, order);
}

// The order id as the service's path takes it, or the refusal.
Result<std::string> order_path_id(std::string_view order_id) {
  // The canonical text is also the key of the order's lock, so an id in upper case and the same id
  // in lower case share one lock.
  auto id = Uuid::parse(order_id);
  if (!id) return fail(VeltoError::validation("order_id", "bad order id"));
  return id->to_string();
}

// The answer of a call that gave back an order: merged into its row, then its view.
Result<DeliveryOrderView> order_answer(const DeliveryCallContext& context, Result<api::DeliveryOrder> order,
                                       bool store) {
  if (!order) return fail(std::move(order.error()));
  // Must stay before the view is built, since the order is moved into it below.
  if (store) store_reply(context, *order);
  const std::int64_t minutes = branch_delivery_prep_minutes(context.store, context.branch_id.value_or(""));
  return delivery_item_names(
      delivery_payment_label(context.store, delivery_order_view(std::move(*order), context.locale, minutes), context.locale),
      menu::menu_item_names(context.store), context.locale);
}

// One exchange about one order, the order's calls kept one at a time.
template <class Call>
Result<api::DeliveryOrder> order_call(const DeliveryCallContext& context, const std::string& id, Call&& call) {
  const api::ApiConfiguration config = context.net.api_configuration();
  // Taken before the bounded call starts, so time spent waiting for another call of the same order
  // does not count against context.limit.
  const auto held = order_call_locks().hold(id);
  return net::bounded_server_call(
      context.sleeper, [&](std::stop_token stop) { return call(config, std::move(stop)); }, context.limit);
}

}  // namespace

// The words returned are string literals, so the view stays valid after the caller's text is gone.
std::optional<std::string_view> next_delivery_status(std::string_view current) {
  if (current == "received") return "confirmed";
  if (current == "confirmed") return "preparing";
  if (current == "preparing") return "ready";
  if (current == "ready") return "out_for_delivery";
  return std::nullopt;
}

Result<DeliveryOrderView> post_delivery_status(const DeliveryCallContext& context, std::string_view order_id,
                                               std::string_view status) {
  auto id = order_path_id(order_id);
  if (!id) return fail(std::move(id.error()));
  return order_answer(context, order_call(context, *id, [&](const api::ApiConfiguration& config, std::stop_token stop) {
                        return api::PostDeliveryStatus(config, *id, status, std::move(stop));
                      }),
                      true);
}

Result<DeliveryOrderView> advance_delivery_status(const DeliveryCallContext& context, std::string_view order_id,
                                                  std::string_view current_status) {
  // Checked here as well as in post_delivery_status, so that a bad id is reported ahead of a
  // status with no next step.
  if (auto id = order_path_id(order_id); !id) return fail(std::move(id.error()));
  const auto next = next_delivery_status(current_status);
  if (!next) return fail(VeltoError::validation("status", "no further status"));
  return post_delivery_status(context, order_id, *next);
}

Result<DeliveryFinalizeView> post_delivery_finalize(const DeliveryCallContext& context, std::string_view order_id,
                                                    std::string_view payment_method_id) {
  auto order_id_text = order_path_id(order_id);
  if (!order_id_text) return fail(std::move(order_id_text.error()));
  // The lookup has two layers: a failed Result passes on its own error, while a Result holding
  // nothing means that no cached method has this id. The till below is read the same way.
  auto method = menu::find_payment_method(context.store, payment_method_id);
  if (!method) return fail(std::move(method.error()));
  if (!*method) return fail(VeltoError::validation("payment_method", "unknown payment method"));
  auto till = till::current_till(context.store);
  if (!till) return fail(std::move(till.error()));
  if (!*till || (*till)->status != "open") return fail(VeltoError::validation("shift", "no open shift"));
  auto till_id = Uuid::parse((*till)->id);
  if (!till_id) return fail(VeltoError::validation("till_id", "bad shift id"));

  const api::ApiConfiguration config = context.net.api_configuration();
  // Held until the function returns, so the merge of the reply into the row also happens under the
  // order's lock.
  const auto held = order_call_locks().hold(*order_id_text);
  auto reply = net::bounded_server_call(
      context.sleeper, [&](std::stop_token stop) {
        return api::PostDeliveryFinalize(config, *order_id_text, (*method)->name, till_id->to_string(),
                                         std::move(stop));
      },
      context.limit);
  if (!reply) return fail(std::move(reply.error()));
  store_reply(context, reply->delivery_order);
  DeliveryFinalizeView view{.order_id = reply->order_id.to_string(), .warnings = std::move(reply->warnings)};
  if (reply->order_ref && !reply->order_ref->empty()) view.order_ref = std::move(reply->order_ref);
  return view;
}

Result<DeliveryOrderView> cancel_delivery_order(const DeliveryCallContext& context, std::string_view order_id,
                                                const std::optional<std::string>& reason, bool restore_inventory) {
  auto id = order_path_id(order_id);
  if (!id) return fail(std::move(id.error()));
  std::optional<std::string> sent;
  // Trimming only decides whether there is a reason; the text sent keeps its spaces, so " late "
  // goes out as " late ".
  if (reason && !rules::trim_white_space(*reason).empty()) sent = reason;
  return order_answer(context, order_call(context, *id, [&](const api::ApiConfiguration& config, std::stop_token stop) {
                        return api::PostDeliveryCancel(config, *id, sent, restore_inventory, std::move(stop));
                      }),
                      true);
}

Result<DeliveryOrderView> set_delivery_prep_time(const DeliveryCallContext& context, std::string_view order_id,
                                                 std::uint32_t extra_minutes) {
  auto id = order_path_id(order_id);
  if (!id) return fail(std::move(id.error()));
  // Tested before the cast, which would turn 2147483648 into -2147483648.
  if (extra_minutes > static_cast<std::uint32_t>(INT32_MAX)) {
    return fail(VeltoError::validation("extra_prep_minutes", "amount is out of range"));
  }
  const auto minutes = static_cast<std::int32_t>(extra_minutes);
  return order_answer(context, order_call(context, *id, [&](const api::ApiConfiguration& config, std::stop_token stop) {
                        return api::PostDeliveryPrepTime(config, *id, minutes, std::move(stop));
                      }),
                      true);
}

Result<DeliveryOrderView> fetch_delivery_order(const DeliveryCallContext& context, std::string_view order_id) {
  auto id = order_path_id(order_id);
  if (!id) return fail(std::move(id.error()));
  const api::ApiConfiguration config = context.net.api_configuration();
  // Reads without taking the order's lock, and passes false so that the reply is not merged into a
  // row.
  return order_answer(context,
                      net::bounded_server_call(
                          context.sleeper,
                          [&](std::stop_token stop) { return api::GetDeliveryOrder(config, *id, std::move(stop)); },
                          context.limit),
                      false);
}

Result<DeliverySettingsView> set_delivery_accepting(const DeliveryCallContext& context, std::string_view branch_id,
                                                    std::string_view channel, std::string_view mode,
                                                    const session::SessionSlot& session) {
  auto branch = Uuid::parse(branch_id);
  if (!branch) return fail(VeltoError::validation("branch_id", "bad branch id"));
  const api::ApiConfiguration config = context.net.api_configuration();
  auto settings = net::bounded_server_call(
      context.sleeper,
      [&](std::stop_token stop) {
        return api::PostDeliveryAccepting(config, branch->to_string(), channel, mode, std::move(stop));
      },
      context.limit);
  if (!settings) return fail(std::move(settings.error()));
  // The row to patch is found through the session slot; branch_id only names the branch in the
  // request.
  session::patch_branch_settings_row(context.store, session, session::kDeliverySettings,
                                     api::write_branch_delivery_settings_json(*settings));
  return delivery_settings_view(*settings);
}

DeliverySettingsView delivery_settings_answer(store::Store& store, const std::optional<json::Value>& section) {
  DeliverySettingsView view = delivery_settings_from_cache(section);
  (void)store.kv_set("cache:delivery_prep_minutes", std::to_string(view.prep_time_minutes));
  return view;
}

}  // namespace velto::delivery
