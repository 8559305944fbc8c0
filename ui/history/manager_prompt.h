// The order history's ways to a manager's approval, thin over the checkout's approval sheet
// (`checkout/approval_prompt.h`, whose prompt `ManagerPrompt` is): what each PIN goes to.
//
// | entry point        | each PIN goes to                                   | answers             |
// |--------------------|----------------------------------------------------|---------------------|
// | ask_manager        | the caller's approve step when given, else         | the approval, or    |
// |                    | approve_order_act(PIN, act, order id, amount)      | none when dismissed |
// | ask_cash_spot_pin  | approve_cash_spot(PIN)                             |                     |
//
// The prompt's rules (4 to 6 digits, one call at a time, a refusal kept in the sheet) are the
// approval sheet's. Without an approve step and without an order id `ask_manager` sends nothing
// and answers none at once (there is no sale to approve).
//
// C++ callers (a refund, a void, a staff drink, a waste record, a held order):
//   ask_manager(core, {.act = "refunds.create", .text = reason, .amount_minor = 3000, .order_id = id},
//               [](std::optional<ApprovalView> approval) { ... }, host);
// QML: `ManagerPrompts.askManager(shared, act, text, amount, orderId)` returns the prompt and the
// host opens the checkout's `ApprovalSheet` on `ManagerPrompts.opened`; the prompt's `finished(approval)`
// carries the approval, or undefined when dismissed.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "checkout/approval_prompt.h"
#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::history {

using ManagerPrompt = checkout::ApprovalPrompt;
using ApproveStep = checkout::ApproveOp;
using ApprovalAnswer = checkout::ApprovalAnswer;

struct ManagerAsk {
  QString act;
  QString text;
  std::optional<qint64> amount_minor;
  std::optional<QString> order_id;
  ApproveStep approve;  // the caller's own step, or empty
};

// Opens a prompt for `ask` (owned by `parent`); nullptr, with `answer(none)` at once, when there is
// nothing it could send.
ManagerPrompt* ask_manager(const core_bridge::CoreHandle& core, ManagerAsk ask, ApprovalAnswer answer,
                           QObject* parent);
ManagerPrompt* ask_cash_spot_pin(const core_bridge::CoreHandle& core, const QString& text, ApprovalAnswer answer,
                                 QObject* parent);

// QML's way in: makes the prompts and tells the approval sheet's host to open them.
class ManagerPrompts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  explicit ManagerPrompts(QObject* parent = nullptr) : QObject(parent) {}
  // amount: a number of minor units or undefined; orderId: a text or undefined.
  Q_INVOKABLE velto::ui::checkout::ApprovalPrompt* askManager(velto::ui::frame::SharedState* shared, const QString& act,
                                                              const QString& text, const QVariant& amount,
                                                              const QVariant& orderId);
  Q_INVOKABLE velto::ui::checkout::ApprovalPrompt* askCashSpotPin(velto::ui::frame::SharedState* shared,
                                                                  const QString& text);
  // Hands a prompt made in C++ to the host.
  void show(ManagerPrompt* prompt);

 signals:
  void opened(velto::ui::checkout::ApprovalPrompt* prompt);
};

}  // namespace velto::ui::history
