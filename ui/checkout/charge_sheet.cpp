/*
 * Turns the state of a checkout model into the words, lists and flags that a charge screen shows,
 * and passes the screen's taps and typed amounts back to that model. The free functions at the top
 * hold the wording rules and take plain values; the sheet's getters feed them from the model and
 * build their result anew on each read. The sheet keeps no copy of amounts or choices: a setter
 * changes the model, whose signals are forwarded as one change signal that tells the view to read
 * again. Both ways of charging go through one gate, which may refuse, ask a manager or proceed. A
 * sheet may have no model, in which case charging does nothing and the payment lists are empty.
 */
#include "checkout/charge_sheet.h"

#include "checkout/done_sale.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/input.h"
#include "design_system/texts.h"

namespace velto::ui::checkout {

namespace {
// Compares whole words and respects case, so callers lower the icon word first and the lists must
// stay in lower case.
bool one_of(const QString& word, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words)
    if (word == QStringView(w)) return true;
  return false;
}
// Shared by method_kind and payment_glyph, so a word added here changes both the kind and the
// picture of a method.
constexpr std::initializer_list<const char16_t*> kCardWords = {u"credit_card", u"card", u"creditcard",
                                                                u"visa",        u"mastercard", u"debit"};
constexpr std::initializer_list<const char16_t*> kPhoneWords = {u"smartphone", u"phone", u"mobile", u"vodafone",
                                                                 u"instapay"};
// The true minus sign, not the hyphen on the keyboard; it marks the amounts taken off the price.
constexpr QStringView kMinus = u"\u2212";
}  // namespace

// The result also completes a text key, "charge.kind_" plus the kind, so a new kind needs a text
// of its own.
QString method_kind(const core_bridge::PaymentMethodView& method) {
  // The cash flag wins over the icon: a cash method with the icon "visa" is still "cash". The
  // reverse does not hold, so a method with the icon "cash" but no flag ends as "custom".
  if (method.is_cash) return QStringLiteral("cash");
  const QString icon = method.icon.toLower();
  if (one_of(icon, kCardWords)) return QStringLiteral("card");
  if (one_of(icon, {u"wallet", u"ewallet", u"e_wallet", u"qr_code", u"qr"}) || one_of(icon, kPhoneWords))
    return QStringLiteral("wallet");
  return QStringLiteral("custom");
}

// Finer than method_kind: QR and phone words are both of the kind "wallet" there, but get "scan"
// and "phone" here. It looks at the icon word alone, so the cash flag has no say, and an unknown
// or empty word gives "tag".
QString payment_glyph(const QString& icon_word) {
  const QString icon = icon_word.toLower();
  if (one_of(icon, {u"money", u"cash", u"banknote"})) return QStringLiteral("banknote");
  if (one_of(icon, kCardWords)) return QStringLiteral("card");
  if (one_of(icon, {u"wallet", u"ewallet", u"e_wallet"})) return QStringLiteral("wallet");
  if (one_of(icon, {u"qr_code", u"qr"})) return QStringLiteral("scan");
  if (one_of(icon, kPhoneWords)) return QStringLiteral("phone");
  if (icon == u"delivery") return QStringLiteral("bike");
  if (icon == u"gift_card") return QStringLiteral("star");
  if (icon == u"link") return QStringLiteral("globe");
  return QStringLiteral("tag");
}

// False when the kind would merely repeat the name: "Cash" against " cash " differs only in case
// and outer spaces, so the word is left out.
bool shows_kind_word(const QString& kind_word, const QString& name) {
  return kind_word.toLower() != name.trimmed().toLower();
}

// Which parts are filled depends on the target. A cart gets only a tail, while bills and online
// orders get a big line and a subtitle; parts that do not apply stay empty.
ChargeHeader charge_header(const ChargeTarget& target, bool dine_in, const Translate& tr) {
  ChargeHeader h;
  if (std::holds_alternative<CartTarget>(target)) {
    h.tail = tr(dine_in ? QStringLiteral("charge.dine_in") : QStringLiteral("charge.takeaway"));
  } else if (const auto* bill = std::get_if<BillTarget>(&target)) {
    const QString number = bill->ticket.ticket_ref.value_or(QString());
    const QString label = bill->table_label.value_or(QString());
    // The table label leads and the ticket number is the fallback. With label "T4" and number "17"
    // the big line is "T4" and the subtitle names bill 17; with only one of them present, the
    // subtitle is free for the customer's name.
    h.big = label.isEmpty() ? number : label;
    if (!label.isEmpty() && !number.isEmpty()) {
      h.subtitle = tr(QStringLiteral("charge.bill")) + QLatin1Char(' ') + number;
    } else {
      h.subtitle = bill->ticket.customer_name.value_or(QString());
    }
  } else if (const auto* online = std::get_if<OnlineTarget>(&target)) {
    const auto& order = online->order;
    const QString code = order.delivery_ref.value_or(QString());
    // Without a delivery reference the first six characters of the order id stand in, so an id of
    // "a1b2c3d4" shows as "#a1b2c3".
    h.big = code.isEmpty() ? QLatin1Char('#') + order.id.left(6) : code;
    // Empty fields are skipped before joining, so no separator is left dangling when the name,
    // phone or channel is missing.
    QStringList parts;
    if (!order.customer_name.isEmpty()) parts << order.customer_name;
    if (!order.customer_phone.isEmpty()) parts << order.customer_phone;
    if (!order.channel.isEmpty()) parts << tr(QStringLiteral("delivery.") + order.channel);
    h.subtitle = parts.join(QStringLiteral(" · "));
  }
  return h;
}

// Builds one line of parts joined by dots, staff allowance first. Amounts are in minor units, and
// it reads nothing but the facts and texts passed in.
QString hero_detail(const HeroFacts& f, const Translate& tr) {
  // The figure with its sign inside its isolate, so that the sign stays before the digits in Arabic.
  const auto amount = [](qint64 minor, QStringView sign = {}) { return ltr(sign.toString() + group_amount(minor)); };
  QStringList parts;
  // The covered amount is shown whenever staff facts are present, even at zero, while extras
  // appear only above zero.
  if (f.staff) {
    parts << tr(QStringLiteral("staff_pool.badge")) + QLatin1Char(' ') + amount(f.staff->comp_minor, kMinus);
    if (f.staff->extras_minor > 0)
      parts << tr(QStringLiteral("staff_pool.line_extras")) + QLatin1Char(' ') + amount(f.staff->extras_minor);
  }
  // When the figure is only a subtotal, the breakdown is left out and this returns early. The hint
  // appears only if something can still be added, a service charge or tax on top; otherwise the
  // line may be empty.
  if (f.subtotal_only) {
    if (f.service_charge_rate > 0 || !f.tax_inclusive) parts << tr(QStringLiteral("charge.subtotal_hint"));
    return parts.join(QStringLiteral(" · "));
  }
  const CheckoutSummary& s = f.summary;
  // The subtotal is always listed, and the later parts only when above zero, so a plain sale does
  // not show a row of zeros.
  parts << tr(QStringLiteral("order.subtotal")) + QLatin1Char(' ') + amount(s.subtotal_minor);
  if (s.discount_minor > 0) parts << tr(QStringLiteral("order.discount")) + QLatin1Char(' ') + amount(s.discount_minor, kMinus);
  if (s.service_minor > 0) parts << tr(QStringLiteral("order.service_charge")) + QLatin1Char(' ') + amount(s.service_minor);
  if (s.delivery_minor > 0) parts << tr(QStringLiteral("receipt.delivery_fee")) + QLatin1Char(' ') + amount(s.delivery_minor);
  if (s.tax_minor > 0) {
    // Tax already in the prices gets its own wording and no sign, since it adds nothing to the
    // total. Tax on top gets a plus. The percentage is left out when the rate is zero, even if
    // there is a tax amount.
    QString tax = tr(f.tax_inclusive ? QStringLiteral("charge.vat_included") : QStringLiteral("order.tax"));
    if (f.tax_rate > 0) tax += QLatin1Char(' ') + rate_percent(f.tax_rate) + QLatin1Char('%');
    tax += QLatin1Char(' ') + amount(s.tax_minor, f.tax_inclusive ? QStringView() : QStringView(u"+"));
    parts << tax;
  }
  return parts.join(QStringLiteral(" · "));
}

namespace {
// Gives the free functions the app's texts in the form of a Translate, which keeps them free of
// the singleton.
QString tr_key(const QString& key) { return Texts::instance()->tr(key); }
}  // namespace

// The three header getters each build the whole header and keep one part, so they agree as long as
// the model does not change between the reads.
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
  // The fields are filled by position. The service rate comes before the tax rate, and swapping
  // the two could go unnoticed by the compiler.
  HeroFacts f{model_->summary(), model_->tender().is_subtotal, model_->service_charge_rate(), model_->tax_rate(),
              model_->tax_inclusive(), std::nullopt};
  // A cart's staff drinks: what the allowance covers and the extras (a failed read shows none).
  if (const auto* cart = std::get_if<CartTarget>(&*model_->target())) {
    // Asks the core on each read of this property, not just when the cart changes.
    const auto staff = core_bridge::api::cart_staff_summary(model_->core(), cart->cart_id);
    if (staff.ok()) f.staff = staff.value();
  }
  // The namespace is needed: inside this method the bare name finds the member, which hides the
  // free function.
  return checkout::hero_detail(f, tr_key);
}
// Names the payment method only when there is exactly one, that is, when the cashier has nothing
// to choose.
QString ChargeSheet::method_hint() const {
  if (!model_ || model_->payment_methods().size() != 1) return QString();
  const core_bridge::PaymentMethodView* method = effective_method(model_->facts());
  return method ? method->label : QString();
}

ChargeSheet::ChargeSheet(CheckoutNotifier* model, QObject* parent) : QObject(parent), model_(model), hold_(this) {
  if (!model_) return;
  // Both model signals lead to the same signal here, so a change in the tender alone also makes
  // the view read the other properties again.
  connect(model_, &CheckoutNotifier::changed, this, &ChargeSheet::changed);
  connect(model_, &CheckoutNotifier::tenderChanged, this, &ChargeSheet::changed);
}

void ChargeSheet::viewedBy(QObject* view) { hold_.viewed_by(view); }

void ChargeSheet::let_go() { hold_.let_go(); }

QString ChargeSheet::target_kind() const {
  if (!model_ || !model_->target()) return QString();
  switch (kind_of(*model_->target())) {
    case TargetKind::cart: return QStringLiteral("cart");
    case TargetKind::bill: return QStringLiteral("bill");
    case TargetKind::online: return QStringLiteral("online");
  }
  return QString();
}

// Marks the exact amount as chosen when the cash handed over equals the cash due. A due of zero
// never counts, or an untouched field at zero would look selected.
bool ChargeSheet::exact_selected() const {
  if (!model_ || model_->split_mode() || !is_cash()) return false;
  const qint64 due = model_->tender().cash_due_minor;
  return due > 0 && model_->tendered_minor() == due;
}

// Gives the text key that explains why charging is blocked, or an empty string when there is
// nothing to explain. Loading and charging are passing states and stay silent.
QString ChargeSheet::reason_key() const {
  if (!model_) return QString();
  switch (model_->block()) {
    case ChargeBlock::noTill: return QStringLiteral("waiter.need_shift");
    case ChargeBlock::noMethods: return QStringLiteral("charge.no_methods");
    case ChargeBlock::needTender:
      // Split mode is tested first, because the single chosen method, cash or not, says nothing
      // about a split that does not add up.
      if (model_->split_mode()) return QStringLiteral("charge.reason_split");
      return is_cash() ? QStringLiteral("charge.reason_cash") : QStringLiteral("charge.reason_method");
    case ChargeBlock::charging:
    case ChargeBlock::loading:
    case ChargeBlock::closed:  // the bill's notice says why
    case ChargeBlock::none: break;
  }
  return QString();
}

QString ChargeSheet::bill_notice() const {
  if (!model_) return QString();
  switch (model_->bill_notice()) {
    case BillNotice::changed:
      // The text carries a {total} placeholder, filled with the model's present total, so a
      // translation must keep that word exactly.
      return tr_key(QStringLiteral("charge.bill_changed"))
          .replace(QStringLiteral("{total}"),
                   money(model_->summary().total_minor, model_->currency(), VeltoLocale::instance()->code()));
    case BillNotice::closed: return tr_key(QStringLiteral("charge.bill_closed"));
    case BillNotice::none: break;
  }
  return QString();
}

// An invalid QVariant stands for no error, which lets the view test one value for both cases.
QVariant ChargeSheet::error() const {
  return model_ && model_->error() ? QVariant::fromValue(*model_->error()) : QVariant();
}

// Falls back to the plain total label when the model is absent or names no label of its own.
QString ChargeSheet::due_label_key() const {
  const QString key = model_ ? model_->tender().due_label_key : QString();
  return key.isEmpty() ? QStringLiteral("order.total") : key;
}

QVariantList ChargeSheet::methods() const {
  QVariantList out;
  if (!model_) return out;
  // Taken once before the loop, so that the rows are judged against the same facts.
  const CheckoutFacts facts = model_->facts();
  // The effective method may be one the cashier never tapped. With no value here the comparison
  // below fails for each row, and in split mode no row is selected either, as the money is spread
  // over several.
  const std::optional<QString> chosen = effective_method_id(facts);
  for (const core_bridge::PaymentMethodView& m : model_->payment_methods()) {
    const QString kind_word = tr_key(QStringLiteral("charge.kind_") + method_kind(m));
    out.append(QVariantMap{{QStringLiteral("id"), m.id},
                           {QStringLiteral("label"), m.label},
                           {QStringLiteral("kind"), method_kind(m)},
                           {QStringLiteral("kindWord"), shows_kind_word(kind_word, m.label) ? kind_word : QString()},
                           {QStringLiteral("glyph"), payment_glyph(m.icon)},
                           {QStringLiteral("color"), m.color},
                           {QStringLiteral("isCash"), m.is_cash},
                           {QStringLiteral("selected"), !facts.split_mode && chosen == m.id}});
  }
  return out;
}

QVariantList ChargeSheet::tip_methods() const {
  QVariantList out;
  if (!model_) return out;
  const CheckoutFacts facts = model_->facts();
  // A method picked for the tip wins; until then the tip follows the method of the sale, so
  // changing that one also moves the selection here.
  const std::optional<QString> chosen = facts.tip_method_id ? facts.tip_method_id : effective_method_id(facts);
  for (const core_bridge::PaymentMethodView& m : model_->payment_methods()) {
    out.append(QVariantMap{{QStringLiteral("id"), m.id},
                           {QStringLiteral("label"), m.label},
                           {QStringLiteral("glyph"), payment_glyph(m.icon)},
                           {QStringLiteral("selected"), chosen == m.id}});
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

// Lists each payment method, not just those with money on them, so the view can offer a field for
// each. A method without an entry shows zero.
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
// Typed text is turned into minor units here, so the model deals only in whole numbers.
void ChargeSheet::typeTendered(const QString& text) {
  if (model_) model_->set_tendered(text_to_minor(text));
}
// A quick tile only says what was handed over: the sale is made by "Exact" or by Charge, both
// through the gate.
void ChargeSheet::quickTender(qint64 amount) {
  if (model_) model_->set_tendered(amount);
}
// Tests the condition twice: now, to ignore a tap that cannot charge, and again inside the
// callback, because a manager's approval can arrive much later, when the model may have changed.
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

// Runs go at once, later or not at all, depending on the decision about the bill's discount.
// Callers must have checked the model first, as it is used here without a test. No decision, or
// one that is neither of the two words below, means go ahead.
void ChargeSheet::gated(const std::function<void()>& go) {
  const std::optional<core_bridge::ActDecisionView> decision = model_->bill_discount_decision();
  if (decision && decision->decision == QLatin1String("deny")) {
    model_->show_discount_refusal(decision->reason);
    return;
  }
  if (decision && decision->decision == QLatin1String("needs_approval")) {
    QPointer<CheckoutNotifier> m = model_;
    // The prompt gets two callbacks: the first sends the PIN for checking, the second hears the
    // result. This method returns straight after, so go is captured by copy; a captured reference
    // would outlive the caller's function.
    ApprovalPrompt* prompt = ask_manager_with(
        model_->core(),
        [m](const core_bridge::CoreHandle&, const QString& pin) {
          // The model can vanish while the prompt is open. The caller still expects a future, so
          // it gets one that has already finished with a failure.
          if (!m) {
            return QtFuture::makeReadyFuture(core_bridge::Reply<core_bridge::ApprovalView>::failed(
                core_bridge::Fault{core_bridge::Fault::Kind::disposed, QStringLiteral("the sheet is gone"), {}}));
          }
          return m->approve_bill_discount(pin);
        },
        decision->reason,
        [m, go](const std::optional<core_bridge::ApprovalView>& approval) {
          // An empty approval means that none was given; go is then not run and nothing is
          // charged.
          if (!m || !approval) return;
          // Must come before go, so that the approval is already on the model when the charge
          // starts.
          m->set_bill_discount_approval(*approval);
          go();
        },
        this);
    emit approvalAsked(prompt);
    return;
  }
  go();
}

// Decides whether the discount row is shown. Online orders never have it, one active preset is
// enough for a cart or a bill, and a cart can also have it through the kinds of discount the core
// offers.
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

// The cart's own discount comes first, then the picked preset, then the "no discount" text. The
// amount is added only when above zero, so 500 off is passed to money as -500.
QString ChargeSheet::discount_value() const {
  if (!model_ || !model_->target()) return QString();
  const TargetKind kind = kind_of(*model_->target());
  const qint64 off = model_->summary().discount_minor;
  const QString amount =
      off > 0 ? QStringLiteral(" \u00b7 ") + money(-off, model_->currency(), VeltoLocale::instance()->code()) : QString();
  if (kind == TargetKind::cart && model_->cart_discount()) {
    // If no label can be made for the cart's discount, control falls through to the picked preset
    // below.
    if (auto label = cart_discount_label(*model_->cart_discount(), model_->discounts(), model_->currency()))
      return *label + amount;
  }
  const std::optional<core_bridge::DiscountView> picked = model_->picked_discount();
  if (!picked) return Texts::instance()->tr(QStringLiteral("order.no_discount"));
  // A bill's preset shows the amount taken off; for the other targets reaching this point the
  // label stands alone.
  if (kind == TargetKind::bill) return preset_label(*picked) + amount;
  return preset_label(*picked);
}

// Offers only active presets, the same test that pickBillDiscount applies when one of these ids
// comes back.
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

// Accepts a loose value from the view. An invalid, null or empty id clears the discount, while an
// unknown or inactive id is ignored and the earlier choice stays.
void ChargeSheet::pickBillDiscount(const QVariant& id) {
  if (!model_) return;
  if (!id.isValid() || id.isNull() || id.toString().isEmpty()) {
    model_->set_bill_discount(std::nullopt);
    return;
  }
  for (const auto& d : model_->discounts()) {
    if (d.id == id.toString() && d.is_active) {
      // Hands over the whole preset found in the model's list, not just the id that the view sent.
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
  // The new sheet is parented to the given owner, or to this sheet without one, and Qt deletes it
  // with that parent.
  return new CartDiscountSheet(model_->core(), model_->discounts(), cart->cart_id, owner ? owner : this);
}

void ChargeSheet::cartDiscountDone(bool changed) {
  // Reloads only after a real change, so closing the discount sheet untouched costs nothing.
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
void ChargeSheet::openTip() {
  if (model_) model_->open_tip();
}
void ChargeSheet::closeTip() {
  if (model_) model_->close_tip();
}
void ChargeSheet::setTipMethod(const QString& id) {
  if (model_) model_->set_tip_method(id);
}
void ChargeSheet::typeTip(const QString& text) {
  if (model_) model_->set_tip(text_to_minor(text));
}
void ChargeSheet::setWaiveService(bool waive) {
  if (model_) model_->set_waive_service(waive);
}

void ChargeSheet::attachCustomer(const QVariant& customer) {
  // A value of another type is dropped without a message and the attached customer stays.
  if (customer.canConvert<core_bridge::CustomerView>()) attach_customer(customer.value<core_bridge::CustomerView>());
}
void ChargeSheet::attach_customer(const core_bridge::CustomerView& customer) {
  if (model_) model_->attach_customer(customer);
}
void ChargeSheet::clearCustomer() {
  if (model_) model_->clear_customer();
}
// A failed permission check counts as a refusal, so the action is offered only on a clear yes.
bool ChargeSheet::can_attach_customer() const {
  if (!model_) return false;
  const auto r = core_bridge::api::can(model_->core(), QStringLiteral("customers.attach"));
  return r.ok() && r.value();
}
// Only an online order brings a phone number to start the customer search with; otherwise the seed
// is empty.
QString ChargeSheet::customer_seed() const {
  if (!model_ || !model_->target()) return {};
  if (const auto* online = std::get_if<OnlineTarget>(&*model_->target())) return online->order.customer_phone;
  return {};
}

}  // namespace velto::ui::checkout

namespace velto::ui::checkout {

QVariant ChargeSheet::loyalty_error() const {
  return model_ && model_->loyalty_error() ? QVariant::fromValue(*model_->loyalty_error()) : QVariant();
}

// Offers to use the attached customer's own membership. It needs a customer with a non-empty
// member id and hides once a member is attached, when there is nothing left to offer.
bool ChargeSheet::use_loyalty_row() const {
  if (!loyalty_row() || has_member() || !model_->customer()) return false;
  const auto& id = model_->customer()->member_id;
  return id && !id->isEmpty();
}

// The programme's own name is preferred, and the general word for a member serves until one is
// known.
QString ChargeSheet::loyalty_title() const {
  if (model_ && !model_->loyalty_programme_name().isEmpty()) return model_->loyalty_programme_name();
  return Texts::instance()->tr(QStringLiteral("charge.member"));
}

// Without a member the row invites a card scan; with one it shows the name and the balance, worded
// according to the member's mode.
QString ChargeSheet::loyalty_value() const {
  const auto tr = [](const QString& key) { return Texts::instance()->tr(key); };
  if (!has_member()) return tr(QStringLiteral("loyalty.scan_card"));
  const core_bridge::LoyaltyMemberView& m = model_->loyalty_scan()->member;
  return isolate(m.name) + QStringLiteral(" \u00b7 ") + loyalty_count(tr, m.mode, m.balance);
}

// Joins two lists: the board says what can be claimed, and the model's reward lines supply name
// and quantity through line_index.
QVariantList ChargeSheet::reward_lines() const {
  QVariantList out;
  if (!has_member() || !model_->reward_board()) return out;
  const QString free = Texts::instance()->tr(QStringLiteral("charge.free"));
  const auto& lines = model_->reward_lines();
  for (const core_bridge::RewardLineState& l : model_->reward_board()->lines) {
    // A line with units already picked stays tappable even when no more can be added, so the pick
    // can still be changed.
    const bool tappable = l.eligible && (l.can_add || l.picked_units > 0);
    const QString reason = l.reason.value_or(QString());
    // A line that can neither be tapped nor explained would only puzzle the cashier, so it is
    // dropped.
    if (!tappable && reason.isEmpty()) continue;
    // The index is checked before use because the two lists may differ in length. A line without a
    // match is kept, with an empty name and a quantity of 1.
    const bool known = l.line_index < quint32(lines.size());
    const QString name = known ? lines[int(l.line_index)].name : QString();
    const qint32 quantity = known ? lines[int(l.line_index)].qty : 1;
    QString mark;
    if (l.picked_units > 0) {
      // With 2 of 3 units picked the mark is "2/3" and the word for free; a single item needs only
      // the word. The fraction is isolated so that it keeps its order in Arabic. The reason is
      // blanked for a picked line, so it does not compete with the mark.
      mark = quantity > 1 ? ltr(QStringLiteral("%1/%2").arg(l.picked_units).arg(quantity)) + QLatin1Char(' ') + free : free;
    }
    out.append(QVariantMap{{QStringLiteral("index"), int(l.line_index)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("cost"), l.cost_label},
                           {QStringLiteral("picked"), l.picked_units},
                           {QStringLiteral("quantity"), quantity},
                           {QStringLiteral("tappable"), tappable},
                           {QStringLiteral("reason"), l.picked_units > 0 ? QString() : reason},
                           {QStringLiteral("mark"), mark}});
  }
  return out;
}

QString ChargeSheet::rewards_closing() const {
  if (!has_member()) return QString();
  const auto tr = [](const QString& key) { return Texts::instance()->tr(key); };
  // Uses the filtered list, so a board whose lines were all dropped also reads as nothing
  // claimable. So does a missing board, since the list is then empty.
  if (reward_lines().isEmpty()) return tr(QStringLiteral("loyalty.nothing_claimable"));
  const core_bridge::LoyaltyMemberView& m = model_->loyalty_scan()->member;
  const auto& board = model_->reward_board();
  // The board's figure is what remains after the picks, unlike the balance read at the scan.
  const qint64 left = board ? board->points_left : m.balance;
  QString text = loyalty_count(tr, m.mode, left) + QLatin1Char(' ') + tr(QStringLiteral("loyalty.left"));
  if (board && board->notice && !board->notice->isEmpty()) text += QStringLiteral(" \u00b7 ") + *board->notice;
  return text;
}

// The test for a finished sale must come first, because the outcome is read without a further
// check.
bool ChargeSheet::can_add_points() const {
  if (!done()) return false;
  return offers_points(*model_->outcome());
}

// Wires a capture control to this checkout. Call it once for each control: each call adds its own
// connections, and a second one would announce the same member twice.
void ChargeSheet::bindCapture(LoyaltyCaptureController* capture) {
  if (!model_ || !capture) return;
  capture->set_core(model_->core());
  // Sets the present state by hand, since the connection below reports only later changes.
  capture->set_busy(model_->loyalty_busy());
  QPointer<CheckoutNotifier> m = model_;
  QPointer<ChargeSheet> self(this);
  // The resolver receives the token first, but scan_loyalty takes the phone first. Both are
  // optional strings, so the compiler would not notice a swap. If the model is gone, the answer is
  // a finished future holding false.
  capture->set_resolver([m](const std::optional<QString>& token, const std::optional<QString>& phone) {
    return m ? m->scan_loyalty(phone, token) : QtFuture::makeReadyFuture(false);
  });
  // The control is also the context of the connection, so Qt drops it when the control is
  // destroyed and the plain pointer in the lambda is not used after that.
  connect(model_, &CheckoutNotifier::changed, capture, [capture, m] {
    if (m) capture->set_busy(m->loyalty_busy());
  });
  connect(capture, &LoyaltyCaptureController::resolved, this, [self](bool attached) {
    // Only a scan that attached a member is passed on; a failed one does not raise this signal.
    if (self && attached) emit self->memberAttached();
  });
}

void ChargeSheet::toggleReward(int index) {
  if (model_) model_->toggle_reward(index);
}

void ChargeSheet::clearLoyalty() {
  if (model_) model_->clear_loyalty();
}

void ChargeSheet::useCustomerLoyalty() {
  if (model_) model_->use_customer_loyalty();
}

// Returns null unless the sale is done and its outcome offers points, so the caller must be ready
// for no sheet. Ownership follows the same rule as in newCartDiscountSheet.
LoyaltyAwardSheet* ChargeSheet::newAwardSheet(QObject* owner) {
  if (!can_add_points()) return nullptr;
  return new LoyaltyAwardSheet(model_->core(), award_sale_of(*model_->outcome()), owner ? owner : this);
}

}  // namespace velto::ui::checkout
