// The programs that tests start as child processes, all in one executable (velto_test_worker) so
// that the build links the core once for them. Each run() takes its own arguments with its role's
// name as argv[0]; the header comment of each program's file says what it does and how it exits.
#pragma once

namespace velto::testing {

namespace outbox_drain_program { int run(int argc, char** argv); }
namespace stations_refresh_program { int run(int argc, char** argv); }
namespace delivery_finalize_program { int run(int argc, char** argv); }
namespace pull_program { int run(int argc, char** argv); }
namespace publish_program { int run(int argc, char** argv); }
namespace lan_terminal_program { int run(int argc, char** argv); }
namespace quick_store_program { int run(int argc, char** argv); }

}  // namespace velto::testing
