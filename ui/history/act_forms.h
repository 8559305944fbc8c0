// The refund and void sheets' forms: one per open sheet, made for one sale, gone with the sheet.
//
// Confirming checks, in this order, and stops at the first that fails (the banner shows it):
//
// | refund                                   | void                                      |
// |------------------------------------------|-------------------------------------------|
// | amount 0 or less: nothing happens        | no reason: "history.reason_required"      |
// | no reason: "history.reason_required"     | reason "other", blank note:               |
// | reason "other", blank note:              |   "history.reason_note_required"          |
// |   "history.reason_note_required"         |                                           |
// | no method: "history.refund_method_pick"  |                                           |
// | above the cap: "history.refund_over"     |                                           |
// then asks the core whether the user may (decide_order_act): "deny" shows the core's reason and
// sends nothing; "needs_approval" asks a manager's PIN (ask_manager) and sends nothing when the
// prompt is dismissed; then sends the act with the approval, if any. A void always puts the stock
// back. The cap is the sale's remaining refundable amount when the history holds its refunds, else
// its total. The amount starts at the cap (what is left to refund, the whole sale while the
// refunds are not known); picking lines sets it to what their units paid (the core's unit amount
// each, the last unit of a line what the line has left: its share of what the sale charged),
// capped; taking every line off again sets it back to the cap. `amountBasis` names what the
// amount is: the whole sale, what is left, what the chosen items paid, or none once typed.
//
// A failed act keeps the sheet open with its entries and the error's words; a second confirm while
// one is under way does nothing. Once the act was sent, closing the sheet (during the call or
// after) tells the panel to read the history again (`close` answers true), so a refund that goes
// through after an early close still shows.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "history/manager_prompt.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

// How a form asks a manager: the ask and where the answer goes (the prompt shows meanwhile).
using AskManager = std::function<void(ManagerAsk ask, ApprovalAnswer answer)>;

// The shared part: the sale, the core, the decision and approval steps, busy, error, sent.
class ActForm : public QObject {
  Q_OBJECT
  // The picked reason's word ("other", …); "" until one is picked. Picking clears the banner.
  Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
  // The note as typed; required (not blank) only for the reason "other".
  Q_PROPERTY(QString note MEMBER note_ NOTIFY changed)
  // True while the act is under way (its decision, a manager's PIN, the send); input waits.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The banner's words (a UiText): the first check that failed or the core's refusal; else undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)

 public:
  ActForm(core_bridge::CoreHandle core, Sale sale, frame::SharedState* shared,
          AskManager ask, QObject* parent);

  QString reason() const { return reason_; }
  void setReason(const QString& reason);
  void set_note(const QString& note) { note_ = note; }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }
  bool sent() const { return sent_; }
  // The sheet closes: true when the history must be read again (the act was sent).
  Q_INVOKABLE bool close();

 signals:
  void changed();
  // The act went through: the sheet closes with true.
  void done();

 protected:
  // Checks the reason and its note; false with the banner set when they do not do.
  bool reason_ready();
  // decide_order_act, then the manager when asked; `go(approval)` runs unless refused or dismissed.
  void decide(const QString& act, std::optional<qint64> amount,
              std::function<void(std::optional<core_bridge::ApprovalView>)> go);
  void send_started();
  void finish(const core_bridge::Reply<core_bridge::Unit>& reply);
  std::optional<QString> trimmed_note() const;
  void set_error(std::optional<core_bridge::UiText> error);

  core_bridge::CoreHandle core_;
  Sale sale_;
  QPointer<frame::SharedState> shared_;
  AskManager ask_;
  QString reason_;
  QString note_;
  bool busy_ = false;
  bool sent_ = false;
  bool closed_ = false;
  std::optional<core_bridge::UiText> error_;
};

// The refund and void reason words, in the order shown, with their chip keys.
struct ReasonChoice {
  QString word;
  QString key;
};
QList<ReasonChoice> refund_reasons();
QList<ReasonChoice> void_reasons();

}  // namespace velto::ui::history
