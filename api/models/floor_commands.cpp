/*
 * Each function here reads one kind of queued command by handing its payload to json::from_json
 * with the matching record type. The field rules therefore live in the json_fields of the records,
 * and a failed read comes back to the caller in the result.
 */
#include "api/models/floor_commands.h"

namespace velto::api {

json::JsonResult<BumpCommand> decode_item_command(std::string_view payload) {
  return json::from_json<BumpCommand>(payload);
}

json::JsonResult<SwapCommand> decode_request_payload(std::string_view payload) {
  return json::from_json<SwapCommand>(payload);
}

// The record holds only the table id and the raw request, so the caller must know from the
// operation type whether the table was held, cleared or released.
json::JsonResult<TableStateCommand> decode_table_op_payload(std::string_view payload) {
  return json::from_json<TableStateCommand>(payload);
}

json::JsonResult<TransferOpCommand> decode_transfer_op_payload(std::string_view payload) {
  return json::from_json<TransferOpCommand>(payload);
}

json::JsonResult<AddRoundCommand> decode_round_op_payload(std::string_view payload) {
  return json::from_json<AddRoundCommand>(payload);
}

json::JsonResult<FireTicketCommand> decode_ticket_op_payload(std::string_view payload) {
  return json::from_json<FireTicketCommand>(payload);
}

json::JsonResult<VoidTicketCommand> decode_void_ticket_payload(std::string_view payload) {
  return json::from_json<VoidTicketCommand>(payload);
}

// A payload without an approval still succeeds and leaves that member empty.
json::JsonResult<SettleTicketCommand> decode_settle_ticket_payload(std::string_view payload) {
  return json::from_json<SettleTicketCommand>(payload);
}

json::JsonResult<VoidTicketLineCommand> decode_ticket_item_op_payload(std::string_view payload) {
  return json::from_json<VoidTicketLineCommand>(payload);
}

json::JsonResult<SeatBookingCommand> decode_booking_op_payload(std::string_view payload) {
  return json::from_json<SeatBookingCommand>(payload);
}

json::JsonResult<NoShowBookingCommand> parse_booking_command(std::string_view payload) {
  return json::from_json<NoShowBookingCommand>(payload);
}

json::JsonResult<CreateTransferCommand> decode_create_transfer_payload(std::string_view payload) {
  return json::from_json<CreateTransferCommand>(payload);
}

}  // namespace velto::api
