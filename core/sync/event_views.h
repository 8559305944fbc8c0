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

// The one view a written row of a type changes: the whole type word compared; any type not named
// here is part of the pulled catalog.
//
// | row type                                                     | view            |
// |--------------------------------------------------------------|-----------------|
// | till                                                         | tills           |
// | order, staff_drink                                           | orders          |
// | refund                                                       | refunds         |
// | booking                                                      | bookings        |
// | delivery                                                     | delivery        |
// | open_ticket                                                  | open_tickets    |
// | kitchen_ticket                                               | kitchen         |
// | cash_movement                                                | cash_movements  |
// | floor_table, floor_section, table_transfer, table_occupancy  | floor           |
// | payment_method, payment_availability                         | payment_methods |
// | anything else                                                | catalog         |
std::string_view views_for_row_type(std::string_view row_type);

}  // namespace velto::sync
