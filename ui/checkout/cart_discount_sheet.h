// The cart's discount sheet: one discount on the cart being charged (a preset, a typed amount or a
// typed percentage), read from and written to the core's cart. The core decides what is offered
// and allowed; the sheet never compares with limits of its own.
//
// Opening (`open`): the cart's discount, the discount list unless given, the sale's currency. A
// failed read of the cart's discount opens nothing (`unavailable`); otherwise `opened`.
//
// Offered kinds, in this order: "preset" (when an active preset exists), "manual_amount",
// "manual_percent", each when the user may use it (`can`) or ask a manager for it
// (`can_ask_manager`, asked only when `can` says no). The sheet starts on the cart's kind when
// offered, else on the first offered one.
//
// Apply (`apply`, a preset's id from its chip, none from the button and the fields):
//   nothing while busy, for an amount below 1 or a percentage below 1 basis point;
//   decide_discount -> "deny": its reason as the error; "needs_approval": the approval sheet
//   (`approvalAsked`) with approve_discount, nothing when dismissed; then apply_discount with the
//   approval. Applied: `finished(true)`. Refused: the error (a forbidden refusal's action text, any
//   other core error through its human text, anything else "err.generic"), busy cleared.
// Clear (`clear`): cart_clear_discount, then `finished(true)`; a failure is dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "approval_prompt.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::checkout {

// A basis-point value as a percent text: 1500 -> "15", 1250 -> "12.5", 1205 -> "12.05".
QString percent_text(qint64 bps);
// A typed percentage in basis points ("," read as "."; halves away from zero): "12.5" -> 1250,
// "7.25" -> 725, "0.004" -> 0; none when it is no number.
std::optional<qint64> percent_bps(const QString& text);
// A preset's label: its name, and for a percentage preset " 15%" (one decimal at most) unless the
// name already carries that figure ("Staff 10%" stays "Staff 10%").
QString preset_label(const core_bridge::DiscountView& preset);
// The cart's discount in one line: the preset's label (none when the preset is not in `list`),
// "Amount <money>" or "Percent 12.05%"; none without a discount.
std::optional<QString> cart_discount_label(const core_bridge::CartDiscountView& discount,
                                           const QList<core_bridge::DiscountView>& list, const QString& currency);
// The kinds the signed-in user is offered.
QStringList offered_discount_kinds(const core_bridge::CoreHandle& core, bool has_presets);

class CartDiscountSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core); set before `open`.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // The cart's table id, undefined or "" for the walk-in cart.
  Q_PROPERTY(QVariant cartId READ qml_cart_id WRITE set_qml_cart_id NOTIFY changed)
  // False until the cart's discount has been read; a failed read keeps it false.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // The discount kinds offered, in order ("preset", "manual_amount", "manual_percent"); empty if none.
  Q_PROPERTY(QStringList kinds READ kinds NOTIFY changed)
  // The kind chosen now, one of `kinds`: the cart's own kind when offered, else the first offered.
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  // {id, label, selected} per active preset, in the core's order.
  Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
  // The manager who approved the cart's discount, for "Approved by {name}"; "" when none did.
  Q_PROPERTY(QString approverName READ approver_name NOTIFY changed)
  // True when the cart already carries a discount, so Clear is offered.
  Q_PROPERTY(bool hasDiscount READ has_discount NOTIFY changed)
  // The percent field's text to start with.
  Q_PROPERTY(QString startPercent READ start_percent NOTIFY changed)
  // The typed amount in the sale currency's minor units; the cart's amount at first, else 0.
  Q_PROPERTY(qint64 amountMinor READ amount_minor NOTIFY changed)
  // The sale's currency code from the session ("EGP"); "" when no session could be read.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // True while an apply (its decision, approval and write) is with the core.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the last apply was refused (a UiText), or undefined; choosing another kind clears it.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)

 public:
  explicit CartDiscountSheet(QObject* parent = nullptr);
  // The charge sheet's way: its core, the discount list it read and the cart.
  CartDiscountSheet(core_bridge::CoreHandle core, QList<core_bridge::DiscountView> discounts,
                    std::optional<QString> cart_id, QObject* parent = nullptr);

  Q_INVOKABLE void open();
  Q_INVOKABLE void setKind(const QString& kind);
  Q_INVOKABLE void setAmount(qint64 amount_minor);
  Q_INVOKABLE void setPercentText(const QString& text);
  // presetId: a preset's id, or undefined.
  Q_INVOKABLE void apply(const QVariant& presetId = QVariant());
  Q_INVOKABLE void clear();

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QVariant qml_cart_id() const { return cart_id_ ? QVariant(*cart_id_) : QVariant(); }
  void set_qml_cart_id(const QVariant& id);
  bool ready() const { return current_.has_value(); }
  QStringList kinds() const { return kinds_; }
  QString kind() const { return kind_; }
  QVariantList presets() const;
  QString approver_name() const;
  bool has_discount() const { return current_ && !current_->kind.isEmpty(); }
  QString start_percent() const;
  qint64 amount_minor() const { return amount_.value_or(0); }
  QString currency() const { return currency_; }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

 signals:
  void changed();
  void opened();
  void unavailable();
  void approvalAsked(velto::ui::checkout::ApprovalPrompt* prompt);
  // Applied or cleared (true); the sheet closes.
  void finished(bool changed);

 private:
  core_bridge::CoreHandle core() const;
  void start(const core_bridge::CartDiscountView& current);
  void send(const QString& kind, const std::optional<QString>& preset, const std::optional<qint64>& amount,
            const std::optional<qint64>& percent, const std::optional<core_bridge::ApprovalView>& approval);

  QPointer<frame::SharedState> shared_;
  core_bridge::CoreHandle core_;
  std::optional<QList<core_bridge::DiscountView>> discounts_;
  std::optional<QString> cart_id_;
  std::optional<core_bridge::CartDiscountView> current_;
  QString currency_;
  QStringList kinds_;
  QString kind_ = QStringLiteral("preset");
  std::optional<qint64> amount_;
  QString percent_text_;
  bool busy_ = false, opening_ = false;
  std::optional<core_bridge::UiText> error_;
};

}  // namespace velto::ui::checkout
