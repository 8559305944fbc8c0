// The payloads of queued floor, ticket, booking and kitchen commands, read by the replay and by
// the views that lay still-queued commands over server data (floor, bookings, open tickets,
// transfers, kitchen bump state, queued line voids).
//
// Every reader follows the payload rules of queued_commands.h. In this family every field is
// required except SettleTicketCommand's `approval` (missing, null or left off the array: none).
// A raw request is any JSON value, null included, kept whole and sent on unchanged; typed requests
// are read by their records (ticket_requests.h; the settle request of order_requests.h reads an
// older `shift_id` as `till_id` when `till_id` is absent). Written compact, fields in this order:
// {"table_id":"…","request":{}}.
//
// | record                | fields in order                              | operation types                                 |
// |-----------------------|----------------------------------------------|-------------------------------------------------|
// | BumpCommand           | item_id                                      | bump_kitchen, unbump_kitchen                    |
// | SwapCommand           | request (raw)                                | swap_tables                                     |
// | TableStateCommand     | table_id, request (raw)                      | hold_table, clear_table, release_table          |
// | TransferOpCommand     | transfer_id, request (raw)                   | cancel_table_transfer, fulfill_table_transfer   |
// | AddRoundCommand       | ticket_id, round_id, request                 | ticket_add_round                                |
// | FireTicketCommand     | ticket_id, request                           | open_ticket                                     |
// | VoidTicketCommand     | ticket_id, request                           | void_ticket                                     |
// | SettleTicketCommand   | ticket_id, request, approval?                | settle_open_ticket                              |
// | VoidTicketLineCommand | ticket_id, item_id, request                  | void_ticket_line                                |
// | SeatBookingCommand    | booking_id, request (raw)                    | seat_booking                                    |
// | NoShowBookingCommand  | booking_id                                   | no_show_booking                                 |
// | CreateTransferCommand | transfer_id, request (CreateTransferRequest) | create_table_transfer                           |
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/models/order_requests.h"
#include "api/models/queued_commands.h"
#include "api/models/ticket_requests.h"
#include "base/json/json.h"

namespace velto::api {

// A kitchen item bumped or set back; the replay builds the call from the id alone.
struct BumpCommand {
  std::string item_id;

  static constexpr std::string_view json_name = "BumpCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BumpCommand;
    return std::make_tuple(VELTO_FIELD(item_id));
  }
  bool operator==(const BumpCommand&) const = default;
};

// Two tables swapped: {"branch_id","table_a","table_b"} as queued.
struct SwapCommand {
  json::Value request;

  static constexpr std::string_view json_name = "SwapCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SwapCommand;
    return std::make_tuple(VELTO_FIELD(request));
  }
  bool operator==(const SwapCommand&) const = default;
};

// A table held ({"seated_at","party_size"?} or {}), cleared ({}) or released ({"bus"}).
struct TableStateCommand {
  std::string table_id;
  json::Value request;

  static constexpr std::string_view json_name = "TableStateCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TableStateCommand;
    return std::make_tuple(VELTO_FIELD(table_id), VELTO_FIELD(request));
  }
  bool operator==(const TableStateCommand&) const = default;
};

// A table transfer fulfilled ({"table_id"}) or cancelled ({}, still required though unused).
struct TransferOpCommand {
  std::string transfer_id;
  json::Value request;

  static constexpr std::string_view json_name = "TransferOpCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TransferOpCommand;
    return std::make_tuple(VELTO_FIELD(transfer_id), VELTO_FIELD(request));
  }
  bool operator==(const TransferOpCommand&) const = default;
};

// A round added to an open ticket; round_id names the new round.
struct AddRoundCommand {
  std::string ticket_id;
  std::string round_id;
  AddRoundRequest request;

  static constexpr std::string_view json_name = "AddRoundCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AddRoundCommand;
    return std::make_tuple(VELTO_FIELD(ticket_id), VELTO_FIELD(round_id), VELTO_FIELD(request));
  }
  bool operator==(const AddRoundCommand&) const = default;
};

// A ticket opened with its first round.
struct FireTicketCommand {
  std::string ticket_id;
  CreateOpenTicketRequest request;

  static constexpr std::string_view json_name = "FireTicketCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = FireTicketCommand;
    return std::make_tuple(VELTO_FIELD(ticket_id), VELTO_FIELD(request));
  }
  bool operator==(const FireTicketCommand&) const = default;
};

struct VoidTicketCommand {
  std::string ticket_id;
  VoidOpenTicketRequest request;

  static constexpr std::string_view json_name = "VoidTicketCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VoidTicketCommand;
    return std::make_tuple(VELTO_FIELD(ticket_id), VELTO_FIELD(request));
  }
  bool operator==(const VoidTicketCommand&) const = default;
};

// A ticket settled into a sale, with the approval that covers it.
struct SettleTicketCommand {
  std::string ticket_id;
  SettleOpenTicketRequest request;
  std::optional<json::Value> approval;

  static constexpr std::string_view json_name = "SettleTicketCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SettleTicketCommand;
    return std::make_tuple(VELTO_FIELD(ticket_id), VELTO_FIELD(request),
                           detail::optional_payload_field<&R::approval>("approval"));
  }
  bool operator==(const SettleTicketCommand&) const = default;
};

// One line of a ticket voided.
struct VoidTicketLineCommand {
  std::string ticket_id;
  std::string item_id;
  VoidOpenTicketRequest request;

  static constexpr std::string_view json_name = "VoidTicketLineCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VoidTicketLineCommand;
    return std::make_tuple(VELTO_FIELD(ticket_id), VELTO_FIELD(item_id), VELTO_FIELD(request));
  }
  bool operator==(const VoidTicketLineCommand&) const = default;
};

// A booking seated: {"table_ids":[id]} when a table is named, else {}.
struct SeatBookingCommand {
  std::string booking_id;
  json::Value request;

  static constexpr std::string_view json_name = "SeatBookingCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeatBookingCommand;
    return std::make_tuple(VELTO_FIELD(booking_id), VELTO_FIELD(request));
  }
  bool operator==(const SeatBookingCommand&) const = default;
};

// A booking marked a no-show. Read by parse_booking_command: an object with "booking_id" (other
// members skipped) or a one-element array; blanks only around it.
struct NoShowBookingCommand {
  std::string booking_id;

  static constexpr std::string_view json_name = "NoShowBookingCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = NoShowBookingCommand;
    return std::make_tuple(VELTO_FIELD(booking_id));
  }
  bool operator==(const NoShowBookingCommand&) const = default;
};

// The request of a new table transfer, keys in byte order; the targets and the note are written
// as null when not given.
struct CreateTransferRequest {
  std::string branch_id;
  std::string id;
  std::optional<std::string> note;
  std::string occupant_id;
  std::string occupant_kind;
  std::optional<std::string> target_section_id;
  std::optional<std::string> target_table_id;

  static constexpr std::string_view json_name = "CreateTransferRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CreateTransferRequest;
    using json::Emit;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(id), VELTO_FIELD(note).emit(Emit::null_when_none),
                           VELTO_FIELD(occupant_id), VELTO_FIELD(occupant_kind),
                           VELTO_FIELD(target_section_id).emit(Emit::null_when_none),
                           VELTO_FIELD(target_table_id).emit(Emit::null_when_none));
  }
  bool operator==(const CreateTransferRequest&) const = default;
};

// A table transfer made on this terminal: {"transfer_id","request"} in this order.
struct CreateTransferCommand {
  std::string transfer_id;
  CreateTransferRequest request;

  static constexpr std::string_view json_name = "CreateTransferCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CreateTransferCommand;
    return std::make_tuple(VELTO_FIELD(transfer_id), VELTO_FIELD(request));
  }
  bool operator==(const CreateTransferCommand&) const = default;
};

// ---- readers, by record ----

json::JsonResult<BumpCommand> decode_item_command(std::string_view payload);
json::JsonResult<SwapCommand> decode_request_payload(std::string_view payload);
json::JsonResult<TableStateCommand> decode_table_op_payload(std::string_view payload);
json::JsonResult<TransferOpCommand> decode_transfer_op_payload(std::string_view payload);
json::JsonResult<AddRoundCommand> decode_round_op_payload(std::string_view payload);
json::JsonResult<FireTicketCommand> decode_ticket_op_payload(std::string_view payload);
json::JsonResult<VoidTicketCommand> decode_void_ticket_payload(std::string_view payload);
json::JsonResult<SettleTicketCommand> decode_settle_ticket_payload(std::string_view payload);
json::JsonResult<VoidTicketLineCommand> decode_ticket_item_op_payload(std::string_view payload);
json::JsonResult<SeatBookingCommand> decode_booking_op_payload(std::string_view payload);
json::JsonResult<NoShowBookingCommand> parse_booking_command(std::string_view payload);
json::JsonResult<CreateTransferCommand> decode_create_transfer_payload(std::string_view payload);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::BumpCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::SwapCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::TableStateCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::TransferOpCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::AddRoundCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::FireTicketCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::VoidTicketCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::SettleTicketCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::VoidTicketLineCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::SeatBookingCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::NoShowBookingCommand);
VELTO_JSON_EXTERN_CODEC(velto::api::CreateTransferRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::CreateTransferCommand);
