// The ledger operations' side of the till parity check (till::check_till_parity): the report of
// the ledger, the server's report when current or merely cached (as views with the server's
// figures unchanged), the digest, and the ask for the till's history.
#pragma once

#include <functional>
#include <string_view>

#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/parity.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

// Every source set. The result refers to `store`, which must outlive it.
till::TillReportSources till_report_sources(store::Store& store, menu::PaymentLabelResolver label,
                                            EnsureTillLedger ensure_till_ledger);

}  // namespace velto::ledger_ops
