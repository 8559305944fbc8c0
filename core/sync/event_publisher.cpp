#include "core/sync/event_publisher.h"

#include <array>
#include <utility>

#include "base/json/writer.h"
#include "base/uuid.h"
#include "core/net/net_state.h"
#include "core/store/lan_keys.h"
#include "core/store/outbox_queries.h"
#include "core/sync/replay_body.h"
#include "core/store/names.h"

namespace velto::sync {

namespace {

constexpr std::array<OpEvent, 12> kOpEvents{{
    {store::op::create_order, "orders", "order.created", true},
    {store::op::void_order, "orders", "order.voided", true},
    {store::op::refund_order, "orders", "order.refunded", true},
    {store::op::cash_movement, "orders", "till.cash_movement", true},
    {store::op::record_staff_drink, "orders", "staff_drink.recorded", false},
    {store::op::open_ticket, "kitchen", "kitchen.fired", false},
    {store::op::ticket_add_round, "kitchen", "kitchen.fired", false},
    {store::op::bump_kitchen, "kitchen", "kitchen.item_bumped", false},
    {store::op::unbump_kitchen, "kitchen", "kitchen.item_unbumped", false},
    {store::op::settle_open_ticket, "tickets", "ticket.settled", true},
    {store::op::void_ticket, "tickets", "ticket.voided", true},
    {store::op::void_ticket_line, "tickets", "ticket.line_voided", true},
}};

}  // namespace

const OpEvent* op_event(std::string_view op_type) {
  for (const OpEvent& e : kOpEvents) {
    if (e.op_type == op_type) return &e;
  }
  return nullptr;
}

std::optional<LanEvent> lan_event_of_op(std::string_view op_type) {
  const OpEvent* e = op_event(op_type);
  if (e == nullptr || !e->announced) return std::nullopt;
  return LanEvent{e->event_type, e->topic};
}

std::string lan_dedup_key(std::string_view msg_id, const json::Value& body) {
  if (auto key = store::lan_dedup_key_from_payload(body)) return std::move(*key);
  return std::string(msg_id);
}

void EventPublisher::publish(std::vector<std::string> ids, DrainValues values) {
  bool running = false;
  {
    std::lock_guard lock(mutex_);
    for (std::string& id : ids) batch_.push_back(std::move(id));
    values_ = std::move(values);
    pass_wanted_ = true;
    busy_ = true;
    running = started_;
    started_ = true;
  }
  if (running) {
    // Woken once the lock is let go: woken under it, the task would find the lock held and sleep
    // again, a second hand-over for every publish.
    work_.notify_one();  // the task takes this batch when its pass ends, or now
    return;
  }
  if (host_.tasks == nullptr || !host_.tasks->spawn("velto-publish", [this](std::stop_token stop) { run(stop); })) {
    stopped();  // the owner is ending: nothing will drain or announce
  }
}

bool EventPublisher::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return !busy_; });
}

void EventPublisher::stopped() {
  std::lock_guard lock(mutex_);
  batch_.clear();
  pass_wanted_ = false;
  busy_ = false;
  started_ = false;
  idle_.notify_all();
}

void EventPublisher::run(std::stop_token stop) {
  const std::weak_ptr<const void> owner = host_.owner;
  for (;;) {
    std::vector<std::string> ids;
    DrainValues values;
    {
      std::unique_lock lock(mutex_);
      if (!work_.wait(lock, stop, [this] { return pass_wanted_; })) break;  // stopped
      // Taken just before the pass begins: every command listed so far committed before it.
      ids.swap(batch_);
      values = values_;
      pass_wanted_ = false;
    }
    {
      const auto alive = owner.lock();
      if (!alive) break;
      passes_.fetch_add(1);
      (void)host_.drain->flush(values);  // its failures are the drain's to record
      announce(ids, values);
      bool idle = false;
      {
        std::lock_guard lock(mutex_);
        idle = !pass_wanted_;
        if (idle) busy_ = false;
      }
      // Told after the lock is let go (a waiter woken under it would sleep again on the lock),
      // and while the owner is still held, so the publisher is still there to tell it.
      if (idle) idle_.notify_all();
    }
    // This thread may have let the owner go, and with it this publisher: touch nothing of it.
    if (owner.expired()) return;
  }
  stopped();
}

std::optional<lan::LanMessage> announcement_of(const ReplayBodyEnv& env, std::string_view id) {
  auto item = store::outbox_queued_item(env.store, id);
  if (!item || !*item) return std::nullopt;
  const std::optional<LanEvent> event = lan_event_of_op((*item)->op_type);
  if (!event) return std::nullopt;
  auto body = build_replay_body(env, **item);
  if (!body) return std::nullopt;
  lan::LanMessage message;
  message.msg_id = Uuid::v4().to_string();
  message.key = lan_dedup_key(message.msg_id, body->body);
  message.topic = std::string(event->topic);
  message.event_type = std::string(event->event_type);
  message.data = "{}";
  message.replay_op = json::to_string(body->body);
  message.sent_at_ms = env.now_with_skew.unix_millis();
  return message;
}

void EventPublisher::announce(const std::vector<std::string>& ids, const DrainValues& values) {
  for (const std::string& id : ids) {
    if (!host_.lan->get()) continue;
    const std::int64_t skew = host_.clock_skew ? host_.clock_skew->load() : 0;
    const ReplayBodyEnv env{*host_.store, skew, values.lan_device_id, values.device_code,
                            net::now_with_clock_skew(host_.store->clock(), skew)};
    const std::optional<lan::LanMessage> message = announcement_of(env, id);
    if (!message) continue;
    // Looked at again: the LAN may have stopped while the body was built.
    if (const std::shared_ptr<lan::LanSend> service = host_.lan->get()) service->send_to_peers(*message);
  }
}

}  // namespace velto::sync
