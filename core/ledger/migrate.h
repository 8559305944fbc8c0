// The ledger's versioned schema and its migration runner.
//
// The base tables are created by store_open on every start; everything later lives in nine
// numbered steps counted in SQLite's user_version. Each step runs in its own transaction
// together with the new version number, so a store at version v holds exactly the effects of
// steps 1..v, and a run that stopped half way resumes at the first step that did not commit.
// A store whose version is above this build's is left untouched (schema_is_newer).
// Runs on the store's connection before the store is shared: no locking here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"

namespace velto {

// The schema version of this build: the number of steps.
inline constexpr std::int64_t kLedgerSchemaVersion = 9;

struct MigrationOutcome {
  std::int64_t from_version = 0;
  std::int64_t to_version = 0;
  bool schema_is_newer = false;

  bool operator==(const MigrationOutcome&) const = default;
};

// One step: its name and body. The body runs inside the runner's open transaction.
struct MigrationStep {
  std::string_view name;
  Result<void> (*run)(sqlite::Connection& conn);
};

// The nine steps in order (step k is element k - 1).
std::span<const MigrationStep> ledger_migration_steps();

// PRAGMA user_version; a failure is internal "db: " + the database's text.
Result<std::int64_t> read_user_version(sqlite::Connection& conn);

// Brings the store up to kLedgerSchemaVersion (see the file comment). A failed step is rolled
// back and its error returned; steps committed before it stay committed.
Result<MigrationOutcome> run_ledger_migrations(sqlite::Connection& conn);

}  // namespace velto
