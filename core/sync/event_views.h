// views_for_event_type: the views a server event of the realtime stream changes, by the start
// of its type compared byte for byte; every prefix ends in its dot, so a bare area word ("order")
// matches nothing, and "resync" is the whole text. No prefix is a prefix of another.
//
// | event type          | views, in this order         |
// |---------------------|------------------------------|
// | resync              | *                            |
// | kitchen.            | kitchen                      |
// | ticket.             | open_tickets, tills          |
// | delivery.           | delivery                     |
// | order.              | delivery, orders, tills      |
// | till.               | tills                        |
// | sync.               | sync                         |
// | payment_methods.    | payment_methods, catalog     |
// | floor., table., transfer. | floor                  |
// | booking.            | floor, bookings              |
// | anything else       | none                         |
//
// Every event also asks for a sync, whose pull publishes the views of the rows it wrote.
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
