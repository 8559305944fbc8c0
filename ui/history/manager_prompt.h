// A manager's PIN, asked on the spot when the core says an act needs an approval, turned into an
// approval through the core. One `ManagerPrompt` lives while its PIN sheet is open:
//
// | entry point        | each PIN goes to                                   | answers             |
// |--------------------|----------------------------------------------------|---------------------|
// | ask_manager        | the caller's approve step when given, else         | the approval, or    |
// |                    | approve_order_act(PIN, act, order id, amount)      | none when dismissed |
// | ask_cash_spot_pin  | approve_cash_spot(PIN)                             |                     |
//
// A PIN shorter than 4 characters (trimmed) is not sent. A PIN the core refuses keeps the prompt
// open with the refusal in `error`; only a dismissal ends it without an approval. The PIN is handed
// to the core once and neither kept nor shown. Without an approve step and without an order id
// `ask_manager` sends nothing and answers none at once (there is no sale to approve).
//
// C++ callers (a refund, a void, a staff drink, a waste record, a held order):
//   ask_manager(core, {.act = "refunds.create", .text = reason, .amount_minor = 3000, .order_id = id},
//               [](std::optional<ApprovalView> approval) { ... }, host);
// QML: `ManagerPrompts.askManager(shared, act, text, amount, orderId)` returns the prompt and the
// host (`ManagerPinSheet`) opens on `ManagerPrompts.opened`; the prompt's `finished(approval)`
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

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::history {

using ApproveStep =
    std::function<QFuture<core_bridge::Reply<core_bridge::ApprovalView>>(const core_bridge::CoreHandle&, const QString& pin)>;
using ApprovalAnswer = std::function<void(const std::optional<core_bridge::ApprovalView>&)>;

class ManagerPrompt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by askManager")
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The refusal of the last PIN (a UiText), or undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  Q_PROPERTY(bool open READ open NOTIFY changed)

 public:
  ManagerPrompt(core_bridge::CoreHandle core, QString text, ApproveStep step, ApprovalAnswer answer,
                QObject* parent = nullptr);

  QString text() const { return text_; }
  bool busy() const { return busy_; }
  bool open() const { return open_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // Hands the PIN to the approve step (nothing while one is under way or when it is too short).
  Q_INVOKABLE void submit(const QString& pin);
  // Ends the prompt without an approval.
  Q_INVOKABLE void dismiss();

 signals:
  void changed();
  // The approval, or undefined when dismissed; once.
  void finished(const QVariant& approval);

 private:
  void finish(const std::optional<core_bridge::ApprovalView>& approval);

  core_bridge::CoreHandle core_;
  QString text_;
  ApproveStep step_;
  ApprovalAnswer answer_;
  bool busy_ = false;
  bool open_ = true;
  std::optional<core_bridge::UiText> error_;
};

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

// QML's way in: makes the prompts and tells the PIN sheet's host to open them.
class ManagerPrompts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  explicit ManagerPrompts(QObject* parent = nullptr) : QObject(parent) {}
  // amount: a number of minor units or undefined; orderId: a text or undefined.
  Q_INVOKABLE velto::ui::history::ManagerPrompt* askManager(velto::ui::frame::SharedState* shared, const QString& act,
                                                            const QString& text, const QVariant& amount,
                                                            const QVariant& orderId);
  Q_INVOKABLE velto::ui::history::ManagerPrompt* askCashSpotPin(velto::ui::frame::SharedState* shared,
                                                                const QString& text);
  // Hands a prompt made in C++ to the host.
  void show(ManagerPrompt* prompt);

 signals:
  void opened(velto::ui::history::ManagerPrompt* prompt);
};

}  // namespace velto::ui::history
