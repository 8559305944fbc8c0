// The checkout's state as the charge sheet reads it, and the pure rules over it: which method is
// the sale's, the split's legs and its primary method, the tip's method, why the charge is held
// back (`block`) and whether the exact cash can be charged at once. No core call here: the sums
// come from the core's tender arithmetic (`tender`), which the model asks for on every change.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "core_bridge/gen/records.h"

namespace velto::ui::checkout {

enum class TargetKind { cart, bill, online };

// Why the charge button is not ready, in the order the rules are read; `none`: ready. `closed`:
// the bill was settled or voided elsewhere while its sheet was open.
enum class ChargeBlock { charging, loading, closed, noTill, noMethods, needTender, none };
QString charge_block_name(ChargeBlock block);

// The amount per split leg by payment-method id, in the order first entered (an edit keeps the
// entry's place).
using SplitAmounts = QList<std::pair<QString, qint64>>;
// Sets `method`'s amount: an existing entry keeps its place, a new one goes last.
void set_split_amount(SplitAmounts& amounts, const QString& method, qint64 amount);

struct CheckoutFacts {
  TargetKind kind = TargetKind::cart;
  QList<core_bridge::PaymentMethodView> methods;
  std::optional<QString> selected_method_id;
  std::optional<QString> tip_method_id;
  std::optional<QString> till_id;
  bool split_mode = false;
  SplitAmounts split_amounts;
  qint64 tendered_minor = 0;
  core_bridge::TenderSummaryView tender;
  bool loaded = false;
  bool placing = false;
  bool has_outcome = false;
  bool target_closed = false;  // the bill is no longer open
};

// The selected method when it is in the list; else the only method when there is one; else none.
std::optional<QString> effective_method_id(const CheckoutFacts& facts);
const core_bridge::PaymentMethodView* effective_method(const CheckoutFacts& facts);
bool is_cash(const CheckoutFacts& facts);
// One leg per entry above 0, in the entries' order.
QList<core_bridge::CheckoutSplit> split_legs(const SplitAmounts& amounts);
// What a sale paid in two or more legs is paid with: the label of every method with an amount
// above 0, in the order the legs were paid, each once, joined by " + " ("Cash + Card"); none for
// one leg or none.
std::optional<QString> split_payment_label(const QList<core_bridge::PaymentMethodView>& methods,
                                           const SplitAmounts& amounts);
// The method of the largest amount above 0, the earliest entered on equal amounts; none when no
// amount is above 0.
std::optional<QString> split_primary(const SplitAmounts& amounts);
// The tip's method when picked; else the split's primary in split mode; else the effective method.
std::optional<QString> effective_tip_method_id(const CheckoutFacts& facts);
// The cash flag of the tip's method; `is_cash` when that method is not in the list.
bool tip_is_cash(const CheckoutFacts& facts);
// The sale's method: the split's primary in split mode, else the effective method.
std::optional<QString> sale_method_id(const CheckoutFacts& facts);
// Every method's leg in the list's order, 0 for a method without an amount: what the split calls
// are given.
QList<core_bridge::CheckoutSplit> all_legs(const CheckoutFacts& facts);

bool takes_tender(const CheckoutFacts& facts);
bool can_split(const CheckoutFacts& facts);
ChargeBlock block(const CheckoutFacts& facts);
bool can_charge_exact(const CheckoutFacts& facts);

}  // namespace velto::ui::checkout
