// write_create_order_body: the body the outbox replay (and the LAN exchange) sends for a queued
// "create_order" command.
//
// The command's request as a JSON object (keys in byte order, absent members left out, null ones
// null), amended by the command: a device stamp replaces the request's "device_id", "device_code",
// "order_number" and "verification" with its own; without one only "device_id" is replaced, by the
// terminal's own id; a "started_by" of the command replaces the request's. The body around it:
//   {"approval"?: the command's approval unchanged, "device_code": the stamp's or null,
//    "device_id": the stamp's or the terminal's, "op": "create_order", "request": ...,
//    "teller_id": the user the command is attributed to}
// Building it never fails for a decoded command.
#pragma once

#include <string_view>

#include "api/models/queued_commands.h"
#include "base/json/value.h"

namespace velto::api {

json::Value write_create_order_body(const CheckoutCommand& command, std::string_view teller_id,
                                    std::string_view device_id);

}  // namespace velto::api
