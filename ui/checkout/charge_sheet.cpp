#include "checkout/charge_sheet.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/input.h"
#include "design_system/texts.h"

namespace velto::ui::checkout {

QString method_kind(const core_bridge::PaymentMethodView& method) {
  if (method.is_cash) return QStringLiteral("cash");
  const QString icon = method.icon.toLower();
  if (icon == u"card" || icon == u"wallet") return icon;
  return QStringLiteral("custom");
}

ChargeSheet::ChargeSheet(CheckoutModel* model, QObject* parent) : QObject(parent), model_(model) {
  if (!model_) return;
  connect(model_, &CheckoutModel::changed, this, &ChargeSheet::changed);
  connect(model_, &CheckoutModel::tenderChanged, this, &ChargeSheet::changed);
}

QString ChargeSheet::target_kind() const {
  if (!model_ || !model_->target()) return QString();
  switch (kind_of(*model_->target())) {
    case TargetKind::cart: return QStringLiteral("cart");
    case TargetKind::bill: return QStringLiteral("bill");
    case TargetKind::online: return QStringLiteral("online");
  }
  return QString();
}

bool ChargeSheet::exact_selected() const {
  if (!model_ || model_->split_mode() || !is_cash()) return false;
  const qint64 due = model_->tender().cash_due_minor;
  return due > 0 && model_->tendered_minor() == due;
}

QString ChargeSheet::reason_key() const {
  if (!model_) return QString();
  switch (model_->block()) {
    case ChargeBlock::noTill: return QStringLiteral("sell.no_shift");
    case ChargeBlock::noMethods: return QStringLiteral("charge.no_methods");
    case ChargeBlock::needTender:
      if (model_->split_mode()) return QStringLiteral("charge.reason_split");
      return is_cash() ? QStringLiteral("charge.reason_cash") : QStringLiteral("charge.reason_method");
    case ChargeBlock::charging:
    case ChargeBlock::loading:
    case ChargeBlock::none: break;
  }
  return QString();
}

QVariant ChargeSheet::error() const {
  return model_ && model_->error() ? QVariant::fromValue(*model_->error()) : QVariant();
}

QString ChargeSheet::due_label_key() const {
  const QString key = model_ ? model_->tender().due_label_key : QString();
  return key.isEmpty() ? QStringLiteral("order.total") : key;
}

QVariantList ChargeSheet::methods() const {
  QVariantList out;
  if (!model_) return out;
  const CheckoutFacts facts = model_->facts();
  const std::optional<QString> chosen = effective_method_id(facts);
  for (const core_bridge::PaymentMethodView& m : model_->payment_methods()) {
    out.append(QVariantMap{{QStringLiteral("id"), m.id},
                           {QStringLiteral("label"), m.label},
                           {QStringLiteral("kind"), method_kind(m)},
                           {QStringLiteral("isCash"), m.is_cash},
                           {QStringLiteral("selected"), !facts.split_mode && chosen == m.id}});
  }
  return out;
}

QVariantList ChargeSheet::quick_tenders() const {
  QVariantList out;
  if (!model_) return out;
  for (const core_bridge::CashQuickTenderView& q : model_->quick_tenders())
    out.append(QVariantMap{{QStringLiteral("amount"), q.amount_minor}, {QStringLiteral("label"), q.label}});
  return out;
}

QVariantList ChargeSheet::split_legs() const {
  QVariantList out;
  if (!model_) return out;
  for (const core_bridge::PaymentMethodView& m : model_->payment_methods()) {
    qint64 amount = 0;
    for (const auto& [id, minor] : model_->split_amounts())
      if (id == m.id) amount = minor;
    out.append(QVariantMap{{QStringLiteral("id"), m.id},
                           {QStringLiteral("label"), m.label},
                           {QStringLiteral("amount"), amount}});
  }
  return out;
}

void ChargeSheet::selectMethod(const QString& id) {
  if (model_) model_->select_method(id);
}
void ChargeSheet::typeTendered(const QString& text) {
  if (model_) model_->set_tendered(text_to_minor(text));
}
void ChargeSheet::quickTender(qint64 amount) {
  if (!model_) return;
  model_->set_tendered(amount);
  if (model_->can_charge()) model_->charge();
}
void ChargeSheet::exact() {
  if (!model_ || !model_->can_charge_exact()) return;
  gated([m = model_] {
    if (m && m->can_charge_exact()) m->charge_exact();
  });
}
void ChargeSheet::charge() {
  if (!model_ || !model_->can_charge()) return;
  gated([m = model_] {
    if (m && m->can_charge()) m->charge();
  });
}

void ChargeSheet::gated(const std::function<void()>& go) {
  const std::optional<core_bridge::ActDecisionView> decision = model_->bill_discount_decision();
  if (decision && decision->decision == QLatin1String("deny")) {
    model_->show_discount_refusal(decision->reason);
    return;
  }
  if (decision && decision->decision == QLatin1String("needs_approval")) {
    QPointer<CheckoutModel> m = model_;
    ApprovalPrompt* prompt = ask_manager_with(
        model_->core(),
        [m](const core_bridge::CoreHandle&, const QString& pin) {
          if (!m) {
            return QtFuture::makeReadyFuture(core_bridge::Reply<core_bridge::ApprovalView>::failed(
                core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("the sheet is gone"), {}}));
          }
          return m->approve_bill_discount(pin);
        },
        decision->reason,
        [m, go](const std::optional<core_bridge::ApprovalView>& approval) {
          if (!m || !approval) return;
          m->set_bill_discount_approval(*approval);
          go();
        },
        this);
    emit approvalAsked(prompt);
    return;
  }
  go();
}

bool ChargeSheet::discount_row() const {
  if (!model_ || !model_->target()) return false;
  const TargetKind kind = kind_of(*model_->target());
  if (kind == TargetKind::online) return false;
  for (const auto& d : model_->discounts()) {
    if (d.is_active) return true;
  }
  if (kind == TargetKind::bill) return false;
  const QStringList kinds = offered_discount_kinds(model_->core(), false);
  return !kinds.isEmpty();
}

QString ChargeSheet::discount_value() const {
  if (!model_ || !model_->target()) return QString();
  const TargetKind kind = kind_of(*model_->target());
  const qint64 off = model_->summary().discount_minor;
  const QString amount = off > 0 ? QStringLiteral(" \u00b7 \u2212") +
                                       ltr(money(off, model_->currency(), VeltoLocale::instance()->code()))
                                 : QString();
  if (kind == TargetKind::cart && model_->cart_discount()) {
    if (auto label = cart_discount_label(*model_->cart_discount(), model_->discounts(), model_->currency()))
      return *label + amount;
  }
  const std::optional<core_bridge::DiscountView> picked = model_->picked_discount();
  if (!picked) return Texts::instance()->tr(QStringLiteral("order.no_discount"));
  if (kind == TargetKind::bill) return preset_label(*picked) + amount;
  return preset_label(*picked);
}

QVariantList ChargeSheet::bill_discounts() const {
  QVariantList out;
  if (!model_) return out;
  const auto& picked = model_->bill_discount();
  for (const auto& d : model_->discounts()) {
    if (!d.is_active) continue;
    out.append(QVariantMap{{QStringLiteral("id"), d.id},
                           {QStringLiteral("label"), preset_label(d)},
                           {QStringLiteral("selected"), picked && picked->id == d.id}});
  }
  return out;
}

void ChargeSheet::pickBillDiscount(const QVariant& id) {
  if (!model_) return;
  if (!id.isValid() || id.isNull() || id.toString().isEmpty()) {
    model_->set_bill_discount(std::nullopt);
    return;
  }
  for (const auto& d : model_->discounts()) {
    if (d.id == id.toString() && d.is_active) {
      model_->set_bill_discount(d);
      return;
    }
  }
}

CartDiscountSheet* ChargeSheet::newCartDiscountSheet(QObject* owner) {
  if (!model_ || !model_->target()) return nullptr;
  const auto* cart = std::get_if<CartTarget>(&*model_->target());
  // Only a cart carries a discount of its own; an online order has none to change here.
  if (cart == nullptr) return nullptr;
  return new CartDiscountSheet(model_->core(), model_->discounts(), cart->cart_id, owner ? owner : this);
}

void ChargeSheet::cartDiscountDone(bool changed) {
  if (model_ && changed) model_->reload_cart_discount();
}
void ChargeSheet::retry() {
  if (model_) model_->retry();
}
void ChargeSheet::toggleSplit() {
  if (model_) model_->toggle_split();
}
void ChargeSheet::typeSplit(const QString& method, const QString& text) {
  if (model_) model_->set_split_amount(method, text_to_minor(text));
}
void ChargeSheet::fillRest(const QString& method) {
  if (model_) model_->fill_split_rest(method);
}
void ChargeSheet::toggleTip() {
  if (!model_) return;
  if (model_->tip_open())
    model_->close_tip();
  else
    model_->open_tip();
}
void ChargeSheet::typeTip(const QString& text) {
  if (model_) model_->set_tip(text_to_minor(text));
}
void ChargeSheet::setWaiveService(bool waive) {
  if (model_) model_->set_waive_service(waive);
}

}  // namespace velto::ui::checkout

namespace velto::ui::checkout {

QVariant ChargeSheet::loyalty_error() const {
  return model_ && model_->loyalty_error() ? QVariant::fromValue(*model_->loyalty_error()) : QVariant();
}

QVariantList ChargeSheet::reward_lines() const {
  QVariantList out;
  if (!model_ || !model_->reward_board()) return out;
  const auto& lines = model_->reward_lines();
  for (const core_bridge::RewardLineState& l : model_->reward_board()->lines) {
    const QString name = l.line_index < quint32(lines.size()) ? lines[int(l.line_index)].name : QString();
    out.append(QVariantMap{{QStringLiteral("index"), int(l.line_index)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("cost"), l.cost},
                           {QStringLiteral("picked"), l.picked_units},
                           {QStringLiteral("claimable"), l.eligible && (l.can_add || l.picked_units > 0)},
                           {QStringLiteral("reason"), l.reason.value_or(QString())}});
  }
  return out;
}

bool ChargeSheet::can_add_points() const {
  if (!done()) return false;
  const ChargeOutcome& o = *model_->outcome();
  return o.order_id.has_value() || o.local_order_id.has_value();
}

void ChargeSheet::bindCapture(LoyaltyCapture* capture) {
  if (!model_ || !capture) return;
  capture->set_core(model_->core());
  capture->set_busy(model_->loyalty_busy());
  QPointer<CheckoutModel> m = model_;
  QPointer<ChargeSheet> self(this);
  capture->set_resolver([m](const std::optional<QString>& token, const std::optional<QString>& phone) {
    return m ? m->scan_loyalty(phone, token) : QtFuture::makeReadyFuture(false);
  });
  connect(model_, &CheckoutModel::changed, capture, [capture, m] {
    if (m) capture->set_busy(m->loyalty_busy());
  });
  connect(capture, &LoyaltyCapture::resolved, this, [self](bool attached) {
    if (self && attached) emit self->memberAttached();
  });
}

void ChargeSheet::toggleReward(int index) {
  if (model_) model_->toggle_reward(index);
}

void ChargeSheet::clearLoyalty() {
  if (model_) model_->clear_loyalty();
}

LoyaltyAwardSheet* ChargeSheet::newAwardSheet(QObject* owner) {
  if (!can_add_points()) return nullptr;
  const ChargeOutcome& o = *model_->outcome();
  LoyaltyAwardSheet::Sale sale{o.created_at, o.order_id, o.local_order_id, o.loyalty_member_id};
  return new LoyaltyAwardSheet(model_->core(), std::move(sale), owner ? owner : this);
}

}  // namespace velto::ui::checkout
