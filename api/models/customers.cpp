/*
 * Reads a reply of addresses by handing the text to the generic JSON decoder.
 */
#include "api/models/customers.h"

namespace velto::api {

json::JsonResult<std::vector<CustomerAddress>> customer_addresses_from_json(std::string_view text) {
  return json::from_json<std::vector<CustomerAddress>>(text);
}

}  // namespace velto::api
