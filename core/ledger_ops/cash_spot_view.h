// What a cash spot look answers: the id of the look just recorded, the till's report as this
// terminal has it, the expected cash and the figures per payment method as the close figures
// compute them (never blanked: the look was allowed), and every look of the till, this one too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ledger_ops/close_figures.h"
#include "core/till/till_records.h"

namespace velto::ledger_ops {

struct CashSpotView {
  std::string id;
  till::TillReportView report;
  std::int64_t expected_cash_minor = 0;
  std::vector<CloseTillMethodView> methods;
  std::vector<till::SpotViewLineView> lines;

  bool operator==(const CashSpotView&) const = default;
};

}  // namespace velto::ledger_ops
