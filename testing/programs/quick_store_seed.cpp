// velto_test_worker quick_store DB_PATH [--bound]: seeds the store the bridge client's Quick tests
// start their core on: a teller's session of one branch (what restore_session_cached brings back)
// and a floor of one free table, "T4". With --bound the terminal is also set up for that branch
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
  tables::TableWire table;
  table.id = "T4";
  table.label = "Table 4";
  table.status = "free";
  return (*store)->kv_set("floor:tables", json::to_json(std::vector<tables::TableWire>{table})) ? 0 : 1;
}

}  // namespace velto::testing::quick_store_program
