/*
 * Runs one approval prompt from PIN entry to its single outcome. submit sends the trimmed PIN
 * through the caller's operation; a refusal leaves the prompt open for another try, while an
 * approval or dismiss goes through finish, which informs the caller and schedules deletion.
 */
#include "checkout/approval_prompt.h"

#include <QPointer>

#include "design_system/motion.h"
#include "frame/calls.h"

namespace velto::ui::checkout {

using core_bridge::ApprovalView;
using core_bridge::CoreHandle;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;

UiText approval_error_text(const VeltoError* error) {
  if (error == nullptr) return UiText::of_key(QStringLiteral("err.generic"));
  if (error->kind == VeltoError::Kind::Forbidden && !error->action.trimmed().isEmpty()) {
    return UiText::of_literal(error->action);
  }
  return UiText::of_error(*error);
}

ApprovalPrompt::ApprovalPrompt(CoreHandle core, QString text, ApproveOp approve, ApprovalAnswer answer, QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      text_(std::move(text)),
      approve_(std::move(approve)),
      answer_(std::move(answer)) {}

void ApprovalPrompt::submit(const QString& typed) {
  if (!open_ || busy_ || !approve_) return;
  const QString pin = typed.trimmed();
  // Length is counted after trimming: " 123 " gives 3 and is ignored, leaving any earlier error on
  // show.
  if (pin.size() < 4) return;
  busy_ = true;
  error_.reset();
  emit changed();
  auto done = [self = QPointer<ApprovalPrompt>(this)](const Reply<ApprovalView>& reply) {
    // Both checks are needed: after finish the object lives on, closed, until the event loop
    // deletes it.
    if (!self || !self->open_) return;
    if (reply.ok()) {
      self->finish(reply.value());
      return;
    }
    if (reply.error() != nullptr) Haptics::instance()->warning();
    self->busy_ = false;
    self->error_ = approval_error_text(reply.error());
    emit self->refused();
    emit self->changed();
  };
  // A call dropped without an answer is a fault like any other: the sheet is free again.
  frame::when(approve_(core_, pin), done);
}

void ApprovalPrompt::dismiss() {
  if (!open_) return;
  finish(std::nullopt);
}

void ApprovalPrompt::finish(const std::optional<ApprovalView>& approval) {
  // Closed before anything is emitted, so a dismiss called from a handler or from answer_ returns
  // at once and the answer is not given twice.
  open_ = false;
  emit changed();
  if (answer_) answer_(approval);
  emit finished(approval ? QVariant::fromValue(*approval) : QVariant());
  deleteLater();
}

ApprovalPrompt* ask_manager_with(const CoreHandle& core, ApproveOp approve, const QString& reason,
                                 ApprovalAnswer answer, QObject* parent) {
  return new ApprovalPrompt(core, reason, std::move(approve), std::move(answer), parent);
}

}  // namespace velto::ui::checkout
