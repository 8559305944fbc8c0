/*
 * Pure decisions over a `CheckoutFacts` snapshot, with no state kept between calls. Method choice
 * starts in `effective_method_id`; the cash checks, the tip and sale methods and `block` build on
 * it outside split mode, while `split_primary` takes its place for the sale and an unpicked tip in
 * split mode. `block` then reads the facts in a fixed order and returns the first reason that
 * holds.
 */
#include "checkout/checkout_rules.h"

#include <QStringList>

#include <algorithm>

namespace velto::ui::checkout {

QString charge_block_name(ChargeBlock block) {
  switch (block) {
    case ChargeBlock::charging: return QStringLiteral("charging");
    case ChargeBlock::loading: return QStringLiteral("loading");
    case ChargeBlock::closed: return QStringLiteral("closed");
    case ChargeBlock::noTill: return QStringLiteral("noTill");
    case ChargeBlock::noMethods: return QStringLiteral("noMethods");
    case ChargeBlock::needTender: return QStringLiteral("needTender");
    case ChargeBlock::none: return QStringLiteral("none");
  }
  // Reached only by a value outside the enumerators; leaving out a `default` label lets compilers
  // warn when a new one is not handled.
  return QStringLiteral("none");
}

void set_split_amount(SplitAmounts& amounts, const QString& method, qint64 amount) {
  for (auto& [id, value] : amounts) {
    if (id == method) {
      value = amount;
      return;
    }
  }
  amounts.append({method, amount});
}

std::optional<QString> effective_method_id(const CheckoutFacts& facts) {
  if (facts.selected_method_id) {
    for (const auto& m : facts.methods) {
      if (m.id == *facts.selected_method_id) return m.id;
    }
  }
  if (facts.methods.size() == 1) return facts.methods.front().id;
  return std::nullopt;
}

namespace {
// The pointer goes into `facts.methods`, so it holds only while that list lives unchanged. Null
// means no id or an id that is not listed.
const core_bridge::PaymentMethodView* method_of(const CheckoutFacts& facts, const std::optional<QString>& id) {
  if (!id) return nullptr;
  for (const auto& m : facts.methods) {
    if (m.id == *id) return &m;
  }
  return nullptr;
}
}  // namespace

const core_bridge::PaymentMethodView* effective_method(const CheckoutFacts& facts) {
  return method_of(facts, effective_method_id(facts));
}

bool is_cash(const CheckoutFacts& facts) {
  const auto* m = effective_method(facts);
  return m != nullptr && m->is_cash;
}

QList<core_bridge::CheckoutSplit> split_legs(const SplitAmounts& amounts) {
  QList<core_bridge::CheckoutSplit> out;
  for (const auto& [id, amount] : amounts) {
    if (amount > 0) out.append({id, amount});
  }
  return out;
}

std::optional<QString> split_payment_label(const QList<core_bridge::PaymentMethodView>& methods,
                                           const SplitAmounts& amounts) {
  // In the order the legs were paid, as the receipt names them.
  QStringList labels;
  for (const auto& [id, amount] : amounts) {
    if (amount <= 0) continue;
    for (const auto& m : methods) {
      if (m.id == id && !labels.contains(m.label)) labels << m.label;
    }
  }
  if (labels.size() < 2) return std::nullopt;
  return labels.join(QStringLiteral(" + "));
}

std::optional<QString> split_primary(const SplitAmounts& amounts) {
  std::optional<QString> best;
  qint64 most = 0;
  for (const auto& [id, amount] : amounts) {
    // Starting from 0 with a strict comparison skips zero and negative amounts and keeps the
    // earlier entry on a tie: 300, 500, 500 gives the second entry.
    if (amount > most) {
      most = amount;
      best = id;
    }
  }
  return best;
}

std::optional<QString> effective_tip_method_id(const CheckoutFacts& facts) {
  // A picked id is returned without a look at `methods`, which is why `tip_is_cash` needs its
  // fallback.
  if (facts.tip_method_id) return facts.tip_method_id;
  if (facts.split_mode) return split_primary(facts.split_amounts);
  return effective_method_id(facts);
}

bool tip_is_cash(const CheckoutFacts& facts) {
  const auto* m = method_of(facts, effective_tip_method_id(facts));
  return m != nullptr ? m->is_cash : is_cash(facts);
}

std::optional<QString> sale_method_id(const CheckoutFacts& facts) {
  return facts.split_mode ? split_primary(facts.split_amounts) : effective_method_id(facts);
}

QList<core_bridge::CheckoutSplit> all_legs(const CheckoutFacts& facts) {
  QList<core_bridge::CheckoutSplit> out;
  for (const auto& m : facts.methods) {
    qint64 amount = 0;
    for (const auto& [id, value] : facts.split_amounts) {
      // Walking `methods` on the outside drops entries whose id is not listed. `set_split_amount`
      // keeps one entry per id, so at most one matches in a list built through it.
      if (id == m.id) amount = value;
    }
    out.append({m.id, amount});
  }
  return out;
}

bool takes_tender(const CheckoutFacts& facts) { return facts.kind != TargetKind::online; }

bool can_split(const CheckoutFacts& facts) { return facts.kind != TargetKind::online && facts.methods.size() >= 2; }

ChargeBlock block(const CheckoutFacts& facts) {
  // A sale that already has an outcome also reads as `charging`, so it is held back before any
  // other rule is tried.
  if (facts.placing || facts.has_outcome) return ChargeBlock::charging;
  if (!facts.loaded) return ChargeBlock::loading;
  if (facts.target_closed) return ChargeBlock::closed;
  if (!facts.till_id) return ChargeBlock::noTill;
  if (facts.methods.isEmpty()) return ChargeBlock::noMethods;
  if (facts.split_mode) {
    // The remainder must be exactly 0, and the leg check still holds back a split with nothing
    // entered when the remainder is 0.
    const bool adds_up = facts.tender.split_remaining_minor == 0 && !split_legs(facts.split_amounts).isEmpty();
    return adds_up ? ChargeBlock::none : ChargeBlock::needTender;
  }
  const auto* method = effective_method(facts);
  if (method == nullptr) return ChargeBlock::needTender;
  // This must come before the cash test, or an online target with a cash method would wait for
  // tendered money.
  if (facts.kind == TargetKind::online) return ChargeBlock::none;
  if (method->is_cash) {
    const qint64 due = facts.tender.cash_due_minor;
    // With 1250 due, 1000 tendered gives `needTender` and 1250 or more gives `none`. A negative
    // due amount blocks whatever was tendered; a due of 0 passes with 0 tendered.
    return facts.tendered_minor < due || due < 0 ? ChargeBlock::needTender : ChargeBlock::none;
  }
  // A card method counts once chosen (or when it is the only one).
  return ChargeBlock::none;
}

bool can_charge_exact(const CheckoutFacts& facts) {
  // The tendered amount is not read here, so this can be true while `block` still says
  // `needTender`.
  if (facts.placing || facts.has_outcome || !facts.loaded || facts.target_closed || !facts.till_id ||
      facts.split_mode || facts.kind == TargetKind::online) {
    return false;
  }
  return is_cash(facts);
}

}  // namespace velto::ui::checkout
