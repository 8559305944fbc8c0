#include "core/store/op_views.h"

#include <array>

namespace velto::store {

namespace {

struct OpViews {
  std::string_view op_type;
  std::array<std::string_view, 4> views;  // after "outbox"; empty names end the list
};

constexpr std::array kOpViews = {
    OpViews{"open_till", {"tills"}},
    OpViews{"close_till", {"tills"}},
    OpViews{"open_shift", {"tills"}},
    OpViews{"close_shift", {"tills"}},
    OpViews{"create_order", {"orders", "tills"}},
    OpViews{"void_order", {"orders", "tills"}},
    OpViews{"refund_order", {"refunds", "orders", "tills"}},
    OpViews{"cash_movement", {"cash_movements", "tills"}},
    OpViews{"record_staff_drink", {"orders"}},
    OpViews{"settle_open_ticket", {"open_tickets", "orders", "tills", "floor"}},
    OpViews{"create_customer", {}},
    OpViews{"attach_customer", {"orders"}},
    OpViews{"set_ticket_customer", {"open_tickets"}},
    OpViews{"open_ticket", {"open_tickets", "floor", "kitchen"}},
    OpViews{"ticket_add_round", {"open_tickets", "floor", "kitchen"}},
    OpViews{"void_ticket", {"open_tickets", "floor", "kitchen"}},
    OpViews{"void_ticket_line", {"open_tickets", "floor", "kitchen"}},
};

}  // namespace

std::vector<std::string> views_for_op_type(std::string_view op_type) {
  std::vector<std::string> out{"outbox"};
  for (const auto& entry : kOpViews) {
    if (entry.op_type != op_type) continue;
    for (auto v : entry.views) {
      if (v.empty()) break;
      out.emplace_back(v);
    }
    break;
  }
  return out;
}

}  // namespace velto::store
