// The floor group of the REST API (frame: api/rest_call.h): GetTableHistory (the service's
// TableHistory operation, named apart from its reply record), GET
// /floor/tables/{table id}/history[?from=][&to=], a table's sittings and figures in a window. The
// bounds go as query date-times ("2025-01-31 10:00:00 +02:00"). Its error replies are held as a
// JSON value only (no ErrorBody alternative).
#pragma once

#include <optional>
#include <stop_token>
#include <string_view>

#include "api/configuration.h"
#include "api/models/tables.h"
#include "api/rest_call.h"
#include "base/time/datetime.h"

namespace velto::api {

ApiResult<TableHistory> GetTableHistory(const ApiConfiguration& config, std::string_view table_id,
                                        const std::optional<DateTime>& from, const std::optional<DateTime>& to,
                                        std::stop_token stop = {});

}  // namespace velto::api
