/*
 * Chooses the topics for a role and joins them into the text for the stream's query.
 */
#include "core/net/realtime_topics.h"

namespace velto::net {

// The views point at string literals, so they stay valid after the return.
std::vector<std::string_view> realtime_topic_names(std::string_view role) {
  if (role == "waiter") return {"tickets", "kitchen", "floor", "bookings", "sync"};
  if (role == "kitchen") return {"kitchen", "sync"};
  return {"delivery", "kitchen", "tickets", "orders", "floor", "bookings", "tills", "sync"};
}

std::string join_topics(const std::vector<std::string_view>& topics) {
  std::string joined;
  for (std::string_view t : topics) {
    if (!joined.empty()) joined += ',';
    joined += t;
  }
  return joined;
}

}  // namespace velto::net
