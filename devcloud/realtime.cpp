// Realtime: the terminal's event stream, for a staff token the stand-in gave (else 401), held
// open until the terminal leaves or the stand-in stops. The service publishes on it what it applied, as the live events of the topics the
// terminal asked for (?topics=, a comma list): the event names the entity and the device whose
// command it was, and the terminal reads the rows by its pull, at once. A stream waiting costs
// the server no thread (testing/fake_cloud.h), so any number of terminals may hold one.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/store/names.h"
#include "devcloud/standin.h"

namespace velto::devcloud::standin {

// The hub keeps a weak reference beside the topics, so being listed here does not keep a stream
// alive; its owner is the reply that carries it.
void EventHub::add(std::vector<std::string> topics, const std::shared_ptr<testing::ReplyStream>& stream) {
  std::lock_guard lock(mu_);
  held_.push_back(Held{std::move(topics), stream});
}

// Sends one event to the open streams that asked for its topic. The chunk is built once, before
// the lock is taken, and the same text goes to each of them.
void EventHub::publish(std::string_view topic, std::string_view type, const json::Value& data, std::int64_t id) {
  // The blank line at the end closes the event; without it a reader of text/event-stream would go
  // on waiting for more fields.
  const std::string chunk = "id: " + std::to_string(id) + "\nevent: " + std::string(type) +
                            "\ndata: " + json::to_json(data) + "\n\n";
  std::lock_guard lock(mu_);
  // Streams that were let go or closed are dropped here, on the next publish, whatever its topic;
  // nothing else in the hub's methods here removes them.
  std::erase_if(held_, [](Held& h) {
    const std::shared_ptr<testing::ReplyStream> open = h.stream.lock();
    return !open || open->closed();
  });
  for (Held& h : held_) {
    // Topics match by their exact text, so a stream that named none stays listed but gets no
    // events.
    if (std::find(h.topics.begin(), h.topics.end(), topic) == h.topics.end()) continue;
    // Locked anew, since the last owner may have let the stream go after the sweep above.
    if (const auto open = h.stream.lock()) open->send(chunk);
  }
}

// Counts only streams still alive and not closed, as entries that ended since the last publish are
// still in the list.
std::size_t EventHub::open_streams() {
  std::lock_guard lock(mu_);
  return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [](Held& h) {
    const std::shared_ptr<testing::ReplyStream> open = h.stream.lock();
    return open && !open->closed();
  }));
}

// The events a command gives rise to, in the order of its row. The span points into a static
// table, so it stays valid after the return.
std::span<const TopicEvent> events_of_op(std::string_view op) {
  namespace o = store::op;
  struct Row {
    std::string_view op;
    std::array<TopicEvent, 3> events;
    // How many of the three places are filled. It must agree with the row's list: too low hides an
    // event, too high hands out an empty one.
    std::size_t count;
  };
  static constexpr TopicEvent kTable{"floor", "table.updated"};
  static const Row kRows[] = {
      {o::hold_table, {kTable}, 1},
      {o::release_table, {kTable}, 1},
      {o::clear_table, {kTable}, 1},
      {o::swap_tables, {kTable, TopicEvent{"tickets", "ticket.updated"}}, 2},
      {o::create_table_transfer, {TopicEvent{"floor", "transfer.updated"}}, 1},
      {o::cancel_table_transfer, {TopicEvent{"floor", "transfer.updated"}}, 1},
      {o::fulfill_table_transfer, {TopicEvent{"floor", "transfer.updated"}, kTable}, 2},
      {o::seat_booking, {TopicEvent{"bookings", "booking.updated"}, kTable}, 2},
      {o::no_show_booking, {TopicEvent{"bookings", "booking.updated"}, kTable}, 2},
      {o::fire_open_ticket, {TopicEvent{"tickets", "ticket.fired"}, TopicEvent{"kitchen", "kitchen.fired"}, kTable}, 3},
      {o::add_ticket_round, {TopicEvent{"tickets", "ticket.round_added"}, TopicEvent{"kitchen", "kitchen.fired"}}, 2},
      {o::void_open_ticket, {TopicEvent{"tickets", "ticket.voided"}, TopicEvent{"kitchen", "kitchen.updated"}, kTable}, 3},
      {o::void_ticket_line,
       {TopicEvent{"tickets", "ticket.line_voided"}, TopicEvent{"kitchen", "kitchen.updated"}},
       2},
      {o::settle_open_ticket,
       {TopicEvent{"tickets", "ticket.settled"}, TopicEvent{"orders", "order.created"}, kTable},
       3},
      {o::set_ticket_customer, {TopicEvent{"tickets", "ticket.updated"}}, 1},
      {o::bump_kitchen_item, {TopicEvent{"kitchen", "kitchen.item_bumped"}}, 1},
      {o::unbump_kitchen_item, {TopicEvent{"kitchen", "kitchen.item_unbumped"}}, 1},
      {o::open_till, {TopicEvent{"tills", "till.opened"}}, 1},
      {o::close_till, {TopicEvent{"tills", "till.closed"}}, 1},
      {o::cash_movement, {TopicEvent{"orders", "till.cash_movement"}}, 1},
      {o::create_order, {TopicEvent{"orders", "order.created"}}, 1},
      {o::void_order, {TopicEvent{"orders", "order.voided"}}, 1},
      {o::refund_order, {TopicEvent{"orders", "order.refunded"}}, 1},
  };
  for (const Row& row : kRows) {
    if (row.op == op) return std::span<const TopicEvent>(row.events.data(), row.count);
  }
  // A command without a row gives an empty span, so a caller looping over it has nothing to
  // publish.
  return {};
}

// Builds an event's data from the entity's id, those of the listed members that the record holds
// as strings, and the device the command came from.
json::Value event_data(const std::string& id, const json::Value& record, const Request& r, std::string device) {
  json::Value data{json::Object{}};
  data.set("id", json::Value(id));
  for (std::string_view member : {"ticket_ref", "order_ref", "delivery_ref", "table_id", "table_label", "customer_name",
                                  "order_id", "open_ticket_id"}) {
    // A member that is missing or not a string is left out, not sent as null.
    if (const json::Value* v = record.find(member); v != nullptr && v->as_string() != nullptr) data.set(std::string(member), *v);
  }
  // A device given by the caller wins; the request's header only fills in for an empty one.
  if (device.empty()) {
    if (auto header = r.header("X-Velto-Device")) device = *header;
  }
  json::Value origin{json::Object{}};
  if (!device.empty()) origin.set("device_id", json::Value(device));
  // The origin is set even when no device is known, then as an empty object.
  data.set("origin", std::move(origin));
  return data;
}

namespace realtime_area {

// %XX and '+' of a query value decoded (a comma comes as %2C).
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Both digits must be there and be hex: %2C gives 2 * 16 + 12 = 44, the comma. A percent sign
    // that fails this is kept as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      // Passes the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

Reply stream(Standin& s, const Call& call) {
  std::vector<std::string> topics;
  // Decoded before it is split, so a comma sent as %2C parts topics just as a plain one does.
  const std::string asked = decoded(query_value(call.request.query, "topics"));
  std::size_t start = 0;
  while (start <= asked.size()) {
    // The last topic has no comma after it, so the end of the text stands in for one. For
    // "floor,,tills" the cuts fall at 5, 6 and 12: the empty piece at 6 is skipped, and start then
    // becomes 13, past the size of 12, which ends the loop.
    const std::size_t comma = std::min(asked.find(',', start), asked.size());
    if (comma > start) topics.push_back(asked.substr(start, comma - start));
    start = comma + 1;
  }
  auto held = std::make_shared<testing::ReplyStream>();
  // Listed before the reply is returned, so events published from here on can reach the stream.
  // The local pointer keeps it alive until the reply takes it over.
  s.events.add(std::move(topics), held);
  return Reply{.headers = {{"Content-Type", "text/event-stream"}}, .stream = std::move(held)};
}

constexpr Route kRoutes[] = {{"GET", "/realtime/stream", Access::staff, &stream}};

}  // namespace realtime_area

const Family& realtime() {
  static const Family family{.name = "realtime", .routes = realtime_area::kRoutes};
  return family;
}

}  // namespace velto::devcloud::standin
