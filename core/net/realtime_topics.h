// The realtime stream's topics by the signed-in role (role words compared exactly):
//   "waiter"                tickets, kitchen, floor, bookings, sync
//   "kitchen"               kitchen, sync
//   any other word, or ""   delivery, kitchen, tickets, orders, floor, bookings, tills, sync
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velto::net {

std::vector<std::string_view> realtime_topic_names(std::string_view role);
// The names joined with "," (no spaces), as the stream's query carries them.
std::string join_topics(const std::vector<std::string_view>& topics);

}  // namespace velto::net
