// What a checkout takes from its ready scope (`CheckoutDeps`) and what the charge flow reads of the
// shell as a charge opens (`ChargeReads`): the shell fills both and hands them to the scope's
// `ChargeDesk`, which hands them on to each checkout.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

class ReceiptPrinter;

struct CheckoutDeps {
  core_bridge::CoreHandle core;
  QPointer<frame::SharedState> shared;  // the connectivity watch, the drawer tick, re-auth
  frame::TimerSource* timers = nullptr;  // the print limit
  std::shared_ptr<ReceiptPrinter> printer;
  // The present time in UTC (a settlement without a receipt is dated by it).
  std::function<QDateTime()> now_utc;
  // After a sale: the dine-in choice of the cart reset, the shell state refreshed.
  std::function<void(const std::optional<QString>& cart_id)> reset_dine_in;
  std::function<void()> refresh_shell;
};

struct ChargeReads {
  // The shell's own open till now, or none.
  std::function<std::optional<QString>()> own_till;
  // The cart's dine-in choice now (the cart's id; none: the walk-in cart).
  std::function<bool(const std::optional<QString>& cart_id)> dine_in;
};

}  // namespace velto::ui::checkout
