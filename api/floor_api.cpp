/*
 * Reads table histories, open tickets and the floor lists. The first two are decoded into records
 * by rest_call; the three lists go through rest_exchange and come back as text. The model name
 * passed with them is a string, not a C++ type, so it brings no decoding here.
 */
#include "api/floor_api.h"

namespace velto::api {

ApiResult<TableHistory> GetTableHistory(const ApiConfiguration& config, std::string_view table_id,
                                        const std::optional<DateTime>& from, const std::optional<DateTime>& to,
                                        std::stop_token stop) {
  // Of the calls here only this one sets error_shapes; the others keep RestRequest's default.
  RestRequest request{.path = "/floor/tables/" + urlencode(table_id) + "/history",
                      .error_shapes = ErrorShapes::value_only};
  // Each bound is left out on its own when absent, so the window may be open at either end.
  request.query.add("from", from);
  request.query.add("to", to);
  return rest_call<TableHistory>(config, request, std::move(stop));
}

ApiResult<OpenTicketView> GetOpenTicket(const ApiConfiguration& config, std::string_view ticket_id,
                                        std::stop_token stop) {
  RestRequest request{.path = "/open-tickets/" + urlencode(ticket_id)};
  return rest_call<OpenTicketView>(config, request, std::move(stop));
}

ApiResult<std::string> ListFloorSectionsText(const ApiConfiguration& config, const std::string& branch_id,
                                             std::stop_token stop) {
  RestRequest request{.path = "/floor/sections"};
  request.query.add("branch_id", branch_id);
  return rest_exchange(config, request, "models::SectionWire", std::move(stop));
}

ApiResult<std::string> ListFloorTablesText(const ApiConfiguration& config, const std::string& branch_id,
                                           std::stop_token stop) {
  RestRequest request{.path = "/floor/tables"};
  request.query.add("branch_id", branch_id);
  return rest_exchange(config, request, "models::TableWire", std::move(stop));
}

ApiResult<std::string> ListFloorTransfersText(const ApiConfiguration& config, const std::string& branch_id,
                                              const std::optional<std::string>& since, std::stop_token stop) {
  RestRequest request{.path = "/floor/transfers"};
  request.query.add("branch_id", branch_id);
  // A first pull has no cursor to give; the key is then left out.
  request.query.add("since", since);
  return rest_exchange(config, request, "models::TransferPull", std::move(stop));
}

}  // namespace velto::api
