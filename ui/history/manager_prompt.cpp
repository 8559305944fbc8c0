/*
 * Turns a request for a manager's approval into a step that takes a PIN, then hands that step and
 * an answer callback to checkout::ask_manager_with, which supplies the prompt. The QML methods go
 * through the same free functions but pass an empty answer, so their result has to be read from
 * the prompt itself. They announce the prompt through opened.
 */
#include "history/manager_prompt.h"

#include "core_bridge/gen/stubs.h"

namespace velto::ui::history {

using core_bridge::ApprovalView;
using core_bridge::CoreHandle;

ManagerPrompt* ask_manager(const CoreHandle& core, ManagerAsk ask, ApprovalAnswer answer, QObject* parent) {
  ApproveStep step = std::move(ask.approve);
  if (!step) {
    if (!ask.order_id || ask.order_id->isEmpty()) {
      // Runs before the return, so the caller has its answer before it sees the nullptr.
      if (answer) answer(std::nullopt);
      return nullptr;
    }
    // Holds copies, since a PIN is submitted after ask is gone.
    step = [act = ask.act, order = *ask.order_id, amount = ask.amount_minor](const CoreHandle& c, const QString& pin) {
      return core_bridge::api::approve_order_act(c, pin, act, order, amount);
    };
  }
  return checkout::ask_manager_with(core, std::move(step), ask.text, std::move(answer), parent);
}

ManagerPrompt* ask_cash_spot_pin(const CoreHandle& core, const QString& text, ApprovalAnswer answer, QObject* parent) {
  return checkout::ask_manager_with(
      core, [](const CoreHandle& c, const QString& pin) { return core_bridge::api::approve_cash_spot(c, pin); }, text,
      std::move(answer), parent);
}

ManagerPrompt* ManagerPrompts::askManager(frame::SharedState* shared, const QString& act, const QString& text,
                                          const QVariant& amount, const QVariant& orderId) {
  ManagerAsk ask{act, text, {}, {}, {}};
  // An undefined or null amount stays nullopt, which keeps "no amount" distinct from 0.
  if (amount.isValid() && !amount.isNull()) ask.amount_minor = amount.toLongLong();
  if (orderId.isValid() && !orderId.isNull()) ask.order_id = orderId.toString();
  ManagerPrompt* prompt = ask_manager(shared ? shared->core() : CoreHandle(), std::move(ask), {}, this);
  if (prompt) emit opened(prompt);
  return prompt;
}

ManagerPrompt* ManagerPrompts::askCashSpotPin(frame::SharedState* shared, const QString& text) {
  ManagerPrompt* prompt = ask_cash_spot_pin(shared ? shared->core() : CoreHandle(), text, {}, this);
  emit opened(prompt);
  return prompt;
}

void ManagerPrompts::show(ManagerPrompt* prompt) {
  if (prompt) emit opened(prompt);
}

}  // namespace velto::ui::history
