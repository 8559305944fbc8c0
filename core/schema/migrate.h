// The ledger's versioned schema and its migration runner.
//
// The base tables are created by store_open on every start; everything later lives in eleven
// numbered steps counted in SQLite's user_version. Each step runs in its own transaction
// together with the new version number, so a store at version v holds exactly the effects of
// steps 1..v, and a run that stopped half way resumes at the first step that did not commit.
// A store whose version is above this build's is left untouched (schema_is_newer).
//
// Steps 4 and 5 move the data of builds older than the ledger: step 4 opens the sync windows,
// moves ledger-type sync_rows into the ledger tables and runs the legacy conversions of
// legacy.h; step 5 moves the cached till reports into till_reports (per till the till report
// entry, else the shift report entry, whichever first reads as a till report once brought to the
// current shape) and drops the key-value caches the ledger replaced. Unreadable data is skipped, never fatal; only store failures fail
// a step, and then nothing of it stays.
// Runs on the store's connection before the store is shared: no locking here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"
#include "core/store/store.h"

namespace velto::schema {

// The schema version of this build: the number of steps.
inline constexpr std::int64_t kLedgerSchemaVersion = 11;

// One step: its name and body. The body runs inside the runner's open transaction; the clock
// stamps what the data moves write.
struct MigrationStep {
  std::string_view name;
  Result<void> (*run)(sqlite::Connection& conn, const Clock& clock);
};

// The eleven steps in order (step k is element k - 1).
std::span<const MigrationStep> ledger_migration_steps();

// Brings the store up to kLedgerSchemaVersion (see the file comment). A failed step is rolled
// back and its error returned; steps committed before it stay committed.
Result<store::MigrationOutcome> run_ledger_migrations(sqlite::Connection& conn, const Clock& clock);

// This build's schema: kLedgerSchemaVersion and run_ledger_migrations.
const store::StoreSchema& ledger_schema();

// store_open and store_open_with_fault with this build's schema: how the core and the tests open
// a store.
Result<std::shared_ptr<store::Store>> open_store(const std::string& path, const Clock& clock);
Result<std::shared_ptr<store::Store>> open_store_with_fault(const std::string& path, const Clock& clock,
                                                            store::StoreFaultMode mode, std::uint32_t budget = 0);

}  // namespace velto::schema
