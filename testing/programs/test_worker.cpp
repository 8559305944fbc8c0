// velto_test_worker ROLE ARGS...: runs one of the test programs (testing/programs/programs.h):
// outbox_drain, stations_refresh, delivery_finalize, pull, publish, lan_terminal or quick_store.
// Exit code 2 for an unknown role; otherwise the program's own.
#include <cstdio>
#include <string_view>

#include "testing/programs/programs.h"

int main(int argc, char** argv) {
  using namespace velto::testing;
  struct Role {
    std::string_view name;
    int (*run)(int, char**);
  };
  static constexpr Role kRoles[] = {
      {"outbox_drain", outbox_drain_program::run},   {"stations_refresh", stations_refresh_program::run},
      {"delivery_finalize", delivery_finalize_program::run}, {"pull", pull_program::run},
      {"publish", publish_program::run},             {"lan_terminal", lan_terminal_program::run},
      {"quick_store", quick_store_program::run},
  };
  if (argc >= 2) {
    for (const Role& role : kRoles) {
      if (role.name == argv[1]) return role.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: velto_test_worker ROLE ARGS... (roles: outbox_drain, stations_refresh, "
                       "delivery_finalize, pull, publish, lan_terminal, quick_store)\n");
  return 2;
}
