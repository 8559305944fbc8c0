#pragma once

// A core on a bench store, signed in as one online teller with a token, its scheduler paused so
// nothing drains or pulls behind the measured loop.

#include <memory>
#include <string>
#include <utility>

#include "bench/bench_store.h"
#include "bench/ledger_seed.h"
#include "core/core.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"

namespace velto::bench {

inline std::shared_ptr<Core> open_signed_in_core(const std::string& file, const std::string& url) {
  auto c = core_new(VeltoConfig{url, "prod", bench_file(file), "en", std::nullopt},
                    CoreEnv{nullptr, nullptr, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }});
  must(c.has_value(), "core_new");
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.online = true;
  (*c)->session().set(std::move(state));
  (*c)->net().set_token("tok");
  (*c)->scheduler().set_paused(true);
  return std::move(*c);
}

}  // namespace velto::bench
