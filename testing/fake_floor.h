// FakeFloor: the cloud service's floor as the floor tests need it, served on a FakeCloud: GET
// /floor/sections, /floor/tables and /floor/transfers answer the lists it holds (JSON texts the
// test sets), in the order given; the transfers page carries `server_time` and every transfer.
// Each request is logged by the FakeCloud as usual.
//
// hold(table, payload) stands in for the service receiving a queued "hold_table" command. How the
// real service answers a second hold of a table already held is not known; this fake ASSUMES it
// accepts the first hold of a table (200, the table then "seated" at the hold's own seated_at,
// with its party size) and refuses every later hold of that table with 409 until the table is
// released. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "testing/fake_cloud.h"

namespace velto::testing {

class FakeFloor {
 public:
  // Serves the three GETs under `prefix` (the base path of the API, e.g. "/api").
  void serve(FakeCloud& cloud, const std::string& prefix);

  void set_sections(std::string json);
  void set_tables(std::string json);  // a JSON array of table objects
  void set_transfers(std::string server_time, std::string transfers_json);

  // The service's answer to a hold (see above): 200 or 409.
  int hold(std::string_view payload);

 private:
  std::mutex mutex_;
  std::string sections_ = "[]";
  std::string tables_ = "[]";
  std::string server_time_ = "T0";
  std::string transfers_ = "[]";
};

}  // namespace velto::testing
