// The floor group of the REST API (frame: api/rest_call.h): GetTableHistory (the service's
// TableHistory operation, named apart from its reply record), GET
// /floor/tables/{table id}/history[?from=][&to=], a table's sittings and figures in a window. The
// bounds go as query date-times ("2025-01-31 10:00:00 +02:00"). Its error replies are held as a
// JSON value only (no ErrorBody alternative).
//
// GetOpenTicket: GET /open-tickets/{ticket id}, one open ticket (OpenTicketView) as the service
// holds it now.
//
// The floor lists as their reply texts, read by the floor refresh (core/sync/floor_refresh.h):
// ListFloorSectionsText GET /floor/sections?branch_id=, ListFloorTablesText GET
// /floor/tables?branch_id=, ListFloorTransfersText GET /floor/transfers?branch_id=[&since=] (the
// cursor sent verbatim, after branch_id).
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "api/configuration.h"
#include "api/models/tables.h"
#include "api/models/tickets.h"
#include "api/rest_call.h"
#include "base/time/datetime.h"

namespace velto::api {

ApiResult<TableHistory> GetTableHistory(const ApiConfiguration& config, std::string_view table_id,
                                        const std::optional<DateTime>& from, const std::optional<DateTime>& to,
                                        std::stop_token stop = {});

ApiResult<OpenTicketView> GetOpenTicket(const ApiConfiguration& config, std::string_view ticket_id,
                                        std::stop_token stop = {});

ApiResult<std::string> ListFloorSectionsText(const ApiConfiguration& config, const std::string& branch_id,
                                             std::stop_token stop = {});
ApiResult<std::string> ListFloorTablesText(const ApiConfiguration& config, const std::string& branch_id,
                                           std::stop_token stop = {});
ApiResult<std::string> ListFloorTransfersText(const ApiConfiguration& config, const std::string& branch_id,
                                              const std::optional<std::string>& since, std::stop_token stop = {});

}  // namespace velto::api
