#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"
#include "history/act_forms.h"
#include "history/manager_prompt.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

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

}  // namespace velto::ui::history
