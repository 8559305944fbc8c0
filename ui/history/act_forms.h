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

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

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

class RefundForm : public ActForm {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the sale panel")
  // The refund amount in minor units: the cap at first, what picked lines paid, or as typed.
  Q_PROPERTY(qint64 amountMinor READ amount_minor WRITE setAmount NOTIFY changed)
  // The most this refund may be, in minor units: what is left to refund when known, else the sale's total.
  Q_PROPERTY(qint64 cap READ cap NOTIFY changed)
  // What is left to refund in minor units, from the history's refunds; undefined while unknown.
  Q_PROPERTY(QVariant remaining READ qml_remaining NOTIFY changed)
  // The payment method id the refund goes back to: the plan's default at first; "" when none.
  Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY changed)
  // The core's refund method plan (its choices, whether the sale is another shift's); undefined if unread.
  Q_PROPERTY(QVariant plan READ qml_plan NOTIFY changed)
  // The refundable lines, or undefined until read (and when the read failed).
  Q_PROPERTY(QVariant lines READ qml_lines NOTIFY changed)
  // Line id -> picked quantity.
  Q_PROPERTY(QVariantMap picks READ qml_picks NOTIFY changed)
  // The text key of what the amount is ("history.refund_amount_whole", "_left", "_items"); empty
  // once typed.
  Q_PROPERTY(QString amountBasis READ amount_basis NOTIFY changed)

 public:
  // `refunds`: what the history holds of the sale's refunds (used only when it is this sale's).
  RefundForm(core_bridge::CoreHandle core, Sale sale,
             const std::optional<core_bridge::OrderRefundsView>& refunds, frame::SharedState* shared, AskManager ask,
             QObject* parent = nullptr);

  // The sale's refunds as the history read them after the sheet opened: what is left to refund,
  // when the sheet did not know it yet (a refund under way keeps what it was sent with).
  void take_refunds(const std::optional<core_bridge::OrderRefundsView>& refunds);

  qint64 amount_minor() const { return amount_; }
  void setAmount(qint64 amount);
  qint64 cap() const { return remaining_.value_or(sale_.total_minor); }
  QVariant qml_remaining() const { return remaining_ ? QVariant(*remaining_) : QVariant(); }
  QString method() const { return method_.value_or(QString()); }
  void setMethod(const QString& method);
  QVariant qml_plan() const { return plan_ ? QVariant::fromValue(*plan_) : QVariant(); }
  const std::optional<QList<core_bridge::RefundableLineView>>& lines() const { return lines_; }
  QVariant qml_lines() const;
  const QList<core_bridge::RefundLinePick>& picks() const { return picks_; }
  QVariantMap qml_picks() const;

  QString amount_basis() const;

  Q_INVOKABLE void pick(const QString& line_id, int quantity);
  Q_INVOKABLE void confirm();

 private:
  enum class Basis { whole, left, items, typed };
  Basis start_basis() const;
  // What the picked units paid, uncapped.
  qint64 picked_worth() const;

  qint64 amount_ = 0;
  Basis basis_ = Basis::whole;
  std::optional<qint64> remaining_;
  std::optional<core_bridge::RefundMethodPlan> plan_;
  std::optional<QString> method_;
  std::optional<QList<core_bridge::RefundableLineView>> lines_;
  // What each line's units left come to, by order_item_id, read with the lines.
  QHash<QString, qint64> left_;
  QList<core_bridge::RefundLinePick> picks_;  // quantities above 0, in the order picked
};

class VoidForm : public ActForm {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the sale panel")
 public:
  VoidForm(core_bridge::CoreHandle core, Sale sale, frame::SharedState* shared,
           AskManager ask, QObject* parent = nullptr);
  Q_INVOKABLE void confirm();
};

// The refund and void reason words, in the order shown, with their chip keys.
struct ReasonChoice {
  QString word;
  QString key;
};
QList<ReasonChoice> refund_reasons();
QList<ReasonChoice> void_reasons();

}  // namespace velto::ui::history
