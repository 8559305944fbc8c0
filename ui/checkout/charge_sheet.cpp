#include "checkout/charge_sheet.h"

#include "design_system/format.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/input.h"
#include "design_system/texts.h"

namespace velto::ui::checkout {

QString method_kind(const core_bridge::PaymentMethodView& method) {
  if (method.is_cash) return QStringLiteral("cash");
  const QString icon = method.icon.toLower();
  if (icon == u"card" || icon == u"wallet") return icon;
  return QStringLiteral("custom");
}

ChargeHeader charge_header(const ChargeTarget& target, bool dine_in, const Translate& tr) {
  ChargeHeader h;
  if (std::holds_alternative<CartTarget>(target)) {
    h.tail = tr(dine_in ? QStringLiteral("charge.dine_in") : QStringLiteral("charge.takeaway"));
  } else if (const auto* bill = std::get_if<BillTarget>(&target)) {
    const QString number = bill->ticket.ticket_ref.value_or(QString());
    const QString label = bill->table_label.value_or(QString());
    h.big = label.isEmpty() ? number : label;
    if (!label.isEmpty() && !number.isEmpty()) {
      h.subtitle = tr(QStringLiteral("charge.bill")) + QLatin1Char(' ') + number;
    } else {
      h.subtitle = bill->ticket.customer_name.value_or(QString());
    }
  } else if (const auto* online = std::get_if<OnlineTarget>(&target)) {
    const auto& order = online->order;
    const QString code = order.delivery_ref.value_or(QString());
    h.big = code.isEmpty() ? QLatin1Char('#') + order.id.left(6) : code;
    QStringList parts;
    if (!order.customer_name.isEmpty()) parts << order.customer_name;
    if (!order.customer_phone.isEmpty()) parts << order.customer_phone;
    if (!order.channel.isEmpty()) parts << tr(QStringLiteral("delivery.") + order.channel);
    h.subtitle = parts.join(QStringLiteral(" · "));
  }
  return h;
}

QString hero_detail(const HeroFacts& f, const Translate& tr) {
  const auto amount = [](qint64 minor) { return ltr(group_amount(minor)); };
  QStringList parts;
  if (f.subtotal_only) {
    if (f.service_charge_rate > 0 || !f.tax_inclusive) parts << tr(QStringLiteral("charge.subtotal_hint"));
    return parts.join(QStringLiteral(" · "));
  }
  const CheckoutSummary& s = f.summary;
  parts << tr(QStringLiteral("order.subtotal")) + QLatin1Char(' ') + amount(s.subtotal_minor);
  if (s.discount_minor > 0) parts << tr(QStringLiteral("order.discount")) + QStringLiteral(" \u2212") + amount(s.discount_minor);
  if (s.service_minor > 0) parts << tr(QStringLiteral("order.service_charge")) + QLatin1Char(' ') + amount(s.service_minor);
  if (s.delivery_minor > 0) parts << tr(QStringLiteral("receipt.delivery_fee")) + QLatin1Char(' ') + amount(s.delivery_minor);
  if (s.tax_minor > 0) {
    QString tax = tr(f.tax_inclusive ? QStringLiteral("charge.vat_included") : QStringLiteral("order.tax"));
    if (f.tax_rate > 0) tax += QLatin1Char(' ') + rate_percent(f.tax_rate) + QLatin1Char('%');
    tax += (f.tax_inclusive ? QStringLiteral(" ") : QStringLiteral(" +")) + amount(s.tax_minor);
    parts << tax;
  }
  return parts.join(QStringLiteral(" · "));
}

namespace {
QString tr_key(const QString& key) { return Texts::instance()->tr(key); }
}  // namespace

QString ChargeSheet::header_big() const {
  return model_ && model_->target() ? charge_header(*model_->target(), model_->dine_in(), tr_key).big : QString();
}
QString ChargeSheet::header_tail() const {
  return model_ && model_->target() ? charge_header(*model_->target(), model_->dine_in(), tr_key).tail : QString();
}
QString ChargeSheet::header_subtitle() const {
  return model_ && model_->target() ? charge_header(*model_->target(), model_->dine_in(), tr_key).subtitle : QString();
}
QString ChargeSheet::hero_detail() const {
  if (!model_ || !model_->loaded()) return QString();
  HeroFacts f{model_->summary(), model_->tender().is_subtotal, model_->service_charge_rate(), model_->tax_rate(),
              model_->tax_inclusive()};
  return checkout::hero_detail(f, tr_key);
}
QString ChargeSheet::method_hint() const {
  if (!model_ || model_->payment_methods().size() != 1) return QString();
  const core_bridge::PaymentMethodView* method = effective_method(model_->facts());
  return method ? method->label : QString();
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
  if (model_ && model_->can_charge_exact()) model_->charge_exact();
}
void ChargeSheet::charge() {
  if (model_ && model_->can_charge()) model_->charge();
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

void ChargeSheet::attachCustomer(const QVariant& customer) {
  if (customer.canConvert<core_bridge::CustomerView>()) attach_customer(customer.value<core_bridge::CustomerView>());
}
void ChargeSheet::attach_customer(const core_bridge::CustomerView& customer) {
  if (model_) model_->attach_customer(customer);
}
void ChargeSheet::clearCustomer() {
  if (model_) model_->clear_customer();
}
bool ChargeSheet::can_attach_customer() const {
  if (!model_) return false;
  const auto r = core_bridge::api::can(model_->core(), QStringLiteral("customers.attach"));
  return r.ok() && r.value();
}
QString ChargeSheet::customer_seed() const {
  if (!model_ || !model_->target()) return {};
  if (const auto* online = std::get_if<OnlineTarget>(&*model_->target())) return online->order.customer_phone;
  return {};
}

}  // namespace velto::ui::checkout
