// The codecs of the cloud records of tables, open tickets, the floor's commands, bookings and the
// kitchen, compiled here once (their headers declare them extern). The codecs are spread over
// several files, each of them well under a gigabyte to compile.
#include "api/models/bookings.h"
#include "api/models/floor_commands.h"
#include "api/models/kitchen.h"
#include "api/models/kitchen_tickets.h"
#include "api/models/tables.h"
#include "api/models/ticket_requests.h"
#include "api/models/tickets.h"

VELTO_JSON_CODEC(velto::api::BookingView);
VELTO_JSON_CODEC(velto::api::BumpCommand);
VELTO_JSON_CODEC(velto::api::SwapCommand);
VELTO_JSON_CODEC(velto::api::TableStateCommand);
VELTO_JSON_CODEC(velto::api::TransferOpCommand);
VELTO_JSON_CODEC(velto::api::AddRoundCommand);
VELTO_JSON_CODEC(velto::api::FireTicketCommand);
VELTO_JSON_CODEC(velto::api::VoidTicketCommand);
VELTO_JSON_CODEC(velto::api::SettleTicketCommand);
VELTO_JSON_CODEC(velto::api::VoidTicketLineCommand);
VELTO_JSON_CODEC(velto::api::SeatBookingCommand);
VELTO_JSON_CODEC(velto::api::NoShowBookingCommand);
VELTO_JSON_CODEC(velto::api::CreateTransferRequest);
VELTO_JSON_CODEC(velto::api::CreateTransferCommand);
VELTO_JSON_CODEC(velto::api::RoutingModeResponse);
VELTO_JSON_CODEC(velto::api::RoutingModeRequest);
VELTO_JSON_CODEC(velto::api::KitchenStation);
VELTO_JSON_CODEC(velto::api::KitchenTicketView);
VELTO_JSON_CODEC(velto::api::TableSitting);
VELTO_JSON_CODEC(velto::api::TableHistory);
VELTO_JSON_CODEC(velto::api::CreateOpenTicketRequest);
VELTO_JSON_CODEC(velto::api::AddRoundRequest);
VELTO_JSON_CODEC(velto::api::VoidOpenTicketRequest);
VELTO_JSON_CODEC(velto::api::TicketBill);
VELTO_JSON_CODEC(velto::api::OpenTicketItemView);
VELTO_JSON_CODEC(velto::api::KitchenTicketItemView);
VELTO_JSON_CODEC(velto::api::OpenTicketView);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/bookings.h
static_assert(json::field_count<BookingView>() == 29);
static_assert(json::keys_in_byte_order<BookingView>());
}  // namespace velto::api
namespace velto::api {  // api/models/kitchen.h
static_assert(json::field_count<KitchenStation>() == 13);
static_assert(json::keys_in_byte_order<KitchenStation>());
}  // namespace velto::api
namespace velto::api {  // api/models/kitchen_tickets.h
static_assert(json::field_count<KitchenTicketView>() == 12);
static_assert(json::keys_in_byte_order<KitchenTicketView>());
}  // namespace velto::api
namespace velto::api {  // api/models/tables.h
static_assert(json::field_count<TableSitting>() == 13);
static_assert(json::keys_in_byte_order<TableSitting>());
static_assert(json::field_count<TableHistory>() == 11);
static_assert(json::keys_in_byte_order<TableHistory>());
}  // namespace velto::api
namespace velto::api {  // api/models/ticket_requests.h
static_assert(json::field_count<CreateOpenTicketRequest>() == 13);
static_assert(json::keys_in_byte_order<CreateOpenTicketRequest>());
static_assert(json::keys_in_byte_order<AddRoundRequest>());
}  // namespace velto::api
namespace velto::api {  // api/models/tickets.h
static_assert(json::field_count<TicketBill>() == 9);
static_assert(json::keys_in_byte_order<TicketBill>());
static_assert(json::field_count<OpenTicketItemView>() == 7);
static_assert(json::keys_in_byte_order<OpenTicketItemView>());
static_assert(json::field_count<KitchenTicketItemView>() == 6);
static_assert(json::keys_in_byte_order<KitchenTicketItemView>());
static_assert(json::field_count<OpenTicketView>() == 27);
static_assert(json::keys_in_byte_order<OpenTicketView>());
}  // namespace velto::api
