// views_for_event_type: the views a server event changes, by the part of its type before the
// first "." (an event type is "<area>.<what happened>").
//
// | area                 | views                          |
// |----------------------|--------------------------------|
// | order                | orders                         |
// | ticket               | open_tickets, floor, kitchen   |
// | kitchen              | kitchen                        |
// | floor, table         | floor                          |
// | till                 | tills                          |
// | refund               | refunds, orders                |
// | cash                 | cash_movements                 |
//
// Small version: areas whose views do not exist yet (delivery, booking, ...) name none; their
// data still arrives, since every event also asks for a sync, whose pull publishes what it
// changed. The pull's full table arrives with it.
#pragma once

#include <string_view>
#include <vector>

namespace velto::sync {

std::vector<std::string_view> views_for_event_type(std::string_view event_type);

}  // namespace velto::sync
