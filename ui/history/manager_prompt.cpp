#include "history/manager_prompt.h"

#include "core_bridge/gen/stubs.h"

namespace velto::ui::history {

using core_bridge::ApprovalView;
using core_bridge::CoreHandle;
using core_bridge::Reply;
using core_bridge::UiText;

ManagerPrompt::ManagerPrompt(CoreHandle core, QString text, ApproveStep step, ApprovalAnswer answer, QObject* parent)
    : QObject(parent), core_(std::move(core)), text_(std::move(text)), step_(std::move(step)), answer_(std::move(answer)) {}

void ManagerPrompt::submit(const QString& typed) {
  if (!open_ || busy_) return;
  const QString pin = typed.trimmed();
  if (pin.size() < 4) return;
  busy_ = true;
  error_.reset();
  emit changed();
  step_(core_, pin).then(QtFuture::Launch::Sync, [self = QPointer<ManagerPrompt>(this)](Reply<ApprovalView> reply) {
    if (!self || !self->open_) return;
    self->busy_ = false;
    if (reply.ok()) {
      self->finish(reply.value());
      return;
    }
    // A refused PIN: the prompt stays for another try.
    self->error_ = reply.error() ? UiText::of_error(*reply.error()) : UiText::of_key(QStringLiteral("err.generic"));
    emit self->changed();
  });
}

void ManagerPrompt::dismiss() {
  if (!open_) return;
  finish(std::nullopt);
}

void ManagerPrompt::finish(const std::optional<ApprovalView>& approval) {
  open_ = false;
  busy_ = false;
  emit changed();
  if (answer_) answer_(approval);
  emit finished(approval ? QVariant::fromValue(*approval) : QVariant());
  deleteLater();
}

ManagerPrompt* ask_manager(const CoreHandle& core, ManagerAsk ask, ApprovalAnswer answer, QObject* parent) {
  ApproveStep step = std::move(ask.approve);
  if (!step) {
    if (!ask.order_id || ask.order_id->isEmpty()) {
      if (answer) answer(std::nullopt);
      return nullptr;
    }
    step = [act = ask.act, order = *ask.order_id, amount = ask.amount_minor](const CoreHandle& c, const QString& pin) {
      return core_bridge::api::approve_order_act(c, pin, act, order, amount);
    };
  }
  return new ManagerPrompt(core, ask.text, std::move(step), std::move(answer), parent);
}

ManagerPrompt* ask_cash_spot_pin(const CoreHandle& core, const QString& text, ApprovalAnswer answer, QObject* parent) {
  return new ManagerPrompt(
      core, text, [](const CoreHandle& c, const QString& pin) { return core_bridge::api::approve_cash_spot(c, pin); },
      std::move(answer), parent);
}

ManagerPrompt* ManagerPrompts::askManager(frame::SharedState* shared, const QString& act, const QString& text,
                                          const QVariant& amount, const QVariant& orderId) {
  ManagerAsk ask{act, text, {}, {}, {}};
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
