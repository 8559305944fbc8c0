// The store of a ledger shape (ledger_seed.h) with its current till as this terminal's current till
// (the teller "bench-teller"), opened once per shape and kept for the program's life.
#pragma once

#include <map>
#include <memory>

#include "base/time/clock.h"
#include "bench/ledger_seed.h"
#include "core/schema/migrate.h"
#include "core/till/current_till.h"

namespace velto::bench {

inline store::Store& store_with_current_till(const LedgerShape& shape) {
  static std::map<int, std::shared_ptr<store::Store>> open;
  auto& s = open[shape.orders];
  if (!s) {
    auto opened = schema::open_store(ledger_store(shape), SystemClock::instance());
    must(opened.has_value(), "open");
    s = std::move(*opened);
    must(s->kv_set("till:active_user", "bench-teller").has_value(), "active user");
    must(s->kv_set(till::device_till_key("bench-teller"), current_till(shape)).has_value(), "till pointer");
  }
  return *s;
}

}  // namespace velto::bench
