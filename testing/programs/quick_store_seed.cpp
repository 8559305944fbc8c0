// velto_test_worker quick_store DB_PATH [--bound]: seeds the store the bridge client's Quick tests
// start their core on: a teller's session of one branch (what restore_session_cached brings back),
// a floor of one free table, "T4", and (without --bound) three delivery orders of the branch, one
// "received", one "ready" and one "delivered", for the queue's list. With --bound the terminal is also set up for that branch
// ("Zamalek") with the device code "B5A" (the header shows it; left to chance it would change every
// picture), so velto starts on it signed in (its process tests). Exit code 0 when seeded, 1 when
// the store could not be made.
#include <cstdio>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/time/clock.h"
#include "core/schema/migrate.h"
#include "core/session/device_config.h"
#include "core/session/session_blob.h"
#include "core/store/store.h"
#include "core/tables/floor_plan.h"
#include "testing/programs/programs.h"

namespace velto::testing::quick_store_program {

int run(int argc, char** argv) {
  const bool bound = argc == 3 && std::string(argv[2]) == "--bound";
  if (argc != 2 && !bound) {
    std::fprintf(stderr, "usage: velto_test_worker quick_store DB_PATH [--bound]\n");
    return 2;
  }
  auto store = schema::open_store(argv[1], SystemClock::instance());
  if (!store) return 1;
  session::SessionState state;
  state.snapshot.user_id = "u-quick";
  state.snapshot.display_name = "Ana";
  state.snapshot.role = "teller";
  state.snapshot.branch_id = "0b4f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";
  session::store_session_blob(**store, state);
  if (bound) {
    session::DeviceConfig config;
    config.branch_id = state.snapshot.branch_id;
    config.branch_name = "Zamalek";
    if (!session::device_config_save(**store, config)) return 1;
    if (!(*store)->kv_set("device_code", "B5A")) return 1;
  }
  if (!bound) {
    auto locked = (*store)->store_lock();
    const char* const orders[][3] = {{"d1d1d1d1-0000-4000-8000-000000000001", "received", "2024-05-01T07:00:00Z"},
                                     {"d1d1d1d1-0000-4000-8000-000000000002", "ready", "2024-05-01T08:00:00Z"},
                                     {"d1d1d1d1-0000-4000-8000-000000000003", "delivered", "2024-05-01T09:00:00Z"}};
    for (const auto& [id, status, created] : orders) {
      const std::string data =
          std::string(R"({"branch_id":")") + *state.snapshot.branch_id +
          R"(","cart":null,"channel":"in_mall","created_at":")" + created +
          R"(","customer_name":"Salma","customer_phone":"0100","delivery_fee":0,"extra_prep_minutes":0,"id":")" + id +
          R"(","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0","otp_verified":false,"status":")" + status +
          R"(","subtotal":0,"total":0,"updated_at":")" + created + R"("})";
      if (!locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('delivery', ?1, ?2, 1, ?3)",
                                 std::string(id), *state.snapshot.branch_id, data)) {
        return 1;
      }
    }
  }
  tables::TableWire table;
  table.id = "T4";
  table.label = "Table 4";
  table.status = "free";
  return (*store)->kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{table})) ? 0 : 1;
}

}  // namespace velto::testing::quick_store_program
