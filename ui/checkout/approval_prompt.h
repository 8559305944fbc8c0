// The manager's approval sheet: a manager types a PIN, the caller's approve operation binds it to
// the act through the core, and the approval it answers closes the sheet. One `ApprovalPrompt`
// lives while its sheet is open (`qml/ApprovalSheet.qml` shows it); the sheet knows nothing of
// the act beyond the caller's reason line.
//
//   ask_manager_with(core, approve, reason, answer, parent)
//
// - The PIN is trimmed; fewer than 4 characters sends nothing. One approve call at a time.
// - Approved: `answer(approval)`, `finished(approval)`, the prompt goes.
// - Refused by the core: busy off, the PIN to be emptied (`refused`), the error set: a forbidden
//   refusal's action text unchanged (the core's translated reason), any other core error through
//   its human text, a fault without a core error as "err.generic". The prompt stays for another try.
// - Dismissed: `answer(none)`; an answer arriving after that is dropped.
// The PIN goes to the approve operation only: it is neither kept nor shown nor logged.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"

namespace velto::ui::checkout {

using ApproveOp =
    std::function<QFuture<core_bridge::Reply<core_bridge::ApprovalView>>(const core_bridge::CoreHandle&, const QString& pin)>;
using ApprovalAnswer = std::function<void(const std::optional<core_bridge::ApprovalView>&)>;

class ApprovalPrompt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by askManagerWith")
  // The caller's reason line shown above the PIN field, as the caller wrote it; fixed for the prompt.
  Q_PROPERTY(QString text READ text CONSTANT)
  // True while a PIN is with the core; a second submit does nothing then.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The refusal of the last PIN (a UiText), or undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // True until the prompt ends, approved or dismissed; later answers are dropped.
  Q_PROPERTY(bool open READ open NOTIFY changed)

 public:
  ApprovalPrompt(core_bridge::CoreHandle core, QString text, ApproveOp approve, ApprovalAnswer answer,
                 QObject* parent = nullptr);

  QString text() const { return text_; }
  bool busy() const { return busy_; }
  bool open() const { return open_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // Hands the PIN to the approve operation (nothing while one runs or when it is too short).
  Q_INVOKABLE void submit(const QString& pin);
  // Ends the prompt without an approval.
  Q_INVOKABLE void dismiss();

 signals:
  void changed();
  // The PIN was refused: the sheet empties its field.
  void refused();
  // The approval, or undefined when dismissed; once.
  void finished(const QVariant& approval);

 private:
  void finish(const std::optional<core_bridge::ApprovalView>& approval);

  core_bridge::CoreHandle core_;
  QString text_;
  ApproveOp approve_;
  ApprovalAnswer answer_;
  bool busy_ = false;
  bool open_ = true;
  std::optional<core_bridge::UiText> error_;
};

// A new prompt owned by `parent`; its host opens `ApprovalSheet` on it.
ApprovalPrompt* ask_manager_with(const core_bridge::CoreHandle& core, ApproveOp approve, const QString& reason,
                                 ApprovalAnswer answer, QObject* parent);

// The error a failed approval shows (see the table above).
core_bridge::UiText approval_error_text(const core_bridge::VeltoError* error);

}  // namespace velto::ui::checkout
