// ChargeSheet: what the charge sheet and the done card bind to, over one CheckoutNotifier (not
// owned; the flow keeps it). Amounts are minor units; typed amounts go through `text_to_minor`.
// The method tiles, the quick tenders and the split legs are plain lists for the Repeaters.
//
//   method tile  {id, label, kind ("cash", "card", "wallet", "custom"), kindWord (the kind's word, "" when
//                 it is the name), glyph, color ("#RRGGBB"), isCash, selected}
//   tip method   {id, label, glyph, selected}
//   quick tender {amount, label}
//   split leg    {id, label, amount}
//
// `exactSelected`: the tendered cash is the cash due (typing the due lights the Exact tile, it
// charges nothing). `reasonKey`: why the charge is held back, a catalog key ("" when ready or
// while loading or charging). GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "approval_prompt.h"
#include "cart_discount_sheet.h"
#include "checkout_notifier.h"
#include "loyalty_award.h"
#include "loyalty_capture.h"
#include "view_hold.h"

namespace velto::ui::checkout {

class ChargeSheet : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the charge flow")
  // What is being charged: "cart", "bill" or "online"; "" before the flow has a target.
  Q_PROPERTY(QString targetKind READ target_kind NOTIFY changed)
  // True once the target's totals and methods are read; a failed totals read keeps it false.
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // True when the cart's totals could not be read: the sheet offers a retry, not a charge.
  Q_PROPERTY(bool totalsFailed READ totals_failed NOTIFY changed)
  // True while the charge is with the core, until it answers.
  Q_PROPERTY(bool placing READ placing NOTIFY changed)
  // Why the charge waits, by name: "charging", "loading", "noTill", "noMethods", "needTender", "none".
  Q_PROPERTY(QString block READ block NOTIFY changed)
  // True when the Charge button may be pressed: nothing holds it back (`block` is "none").
  Q_PROPERTY(bool canCharge READ can_charge NOTIFY changed)
  // True when the Exact tile may charge at once: a cash sale, loaded, on a till, not split.
  Q_PROPERTY(bool canChargeExact READ can_charge_exact NOTIFY changed)
  // True while the tendered cash equals the cash due (above 0), which lights the Exact tile.
  Q_PROPERTY(bool exactSelected READ exact_selected NOTIFY changed)
  // The catalog key of why Charge waits (no shift, no methods, tender short); "" when ready.
  Q_PROPERTY(QString reasonKey READ reason_key NOTIFY changed)
  // What the sheet says of its bill once it changed elsewhere (with its new total) or was closed
  // there; "" otherwise. `billClosed`: it was, and nothing can be charged.
  Q_PROPERTY(QString billNotice READ bill_notice NOTIFY changed)
  // True once the bill was settled or voided elsewhere; nothing can be charged then.
  Q_PROPERTY(bool billClosed READ bill_closed NOTIFY changed)
  // The last failure to show (a UiText): a failed load, charge or gate; undefined when none.
  Q_PROPERTY(QVariant error READ error NOTIFY changed)
  // The sale's currency code ("EGP"), for every amount on the sheet; "" before it is known.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // True when the sheet takes a tender and a tip: every target but an online order.
  Q_PROPERTY(bool takesTender READ takes_tender NOTIFY changed)
  // True when the sale may be split: two or more methods, and not an online order.
  Q_PROPERTY(bool canSplit READ can_split NOTIFY changed)
  // True when the sale's method is a cash one, so the tendered field and change show.
  Q_PROPERTY(bool isCash READ is_cash NOTIFY changed)
  // True while the sale is being split across methods; the split legs show instead.
  Q_PROPERTY(bool splitMode READ split_mode NOTIFY changed)
  // The method tiles in the core's order, the effective one selected (fields above).
  Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
  // The quick cash tiles above the cash due, {amount in minor units, label}; empty when none.
  Q_PROPERTY(QVariantList quickTenders READ quick_tenders NOTIFY changed)
  // One leg per method in the core's order, {id, label, amount}; amount 0 until typed.
  Q_PROPERTY(QVariantList splitLegs READ split_legs NOTIFY changed)
  // The sale's subtotal in minor units, the first figure before discount and service; 0 before loading.
  Q_PROPERTY(qint64 subtotalMinor READ subtotal_minor NOTIFY changed)
  // The service charge in minor units; 0 when none (or waived) and before loading.
  Q_PROPERTY(qint64 serviceMinor READ service_minor NOTIFY changed)
  // The tax in minor units, included or added as the prices say; 0 when none.
  Q_PROPERTY(qint64 taxMinor READ tax_minor NOTIFY changed)
  // The sale's total in minor units, before any tip; 0 before loading.
  Q_PROPERTY(qint64 totalMinor READ total_minor NOTIFY changed)
  // What the sale takes in minor units: the total plus the tip when there is one.
  Q_PROPERTY(qint64 dueMinor READ due_minor NOTIFY changed)
  // What the cash must cover in minor units: the total, plus the tip when it is paid in cash.
  Q_PROPERTY(qint64 cashDueMinor READ cash_due_minor NOTIFY changed)
  // The catalog key over the due figure: "order.total", or "order.subtotal" when more is added later.
  Q_PROPERTY(QString dueLabelKey READ due_label_key NOTIFY changed)
  // True when the figure is a subtotal: the server adds to it (service or exclusive tax).
  Q_PROPERTY(bool isSubtotal READ is_subtotal NOTIFY changed)
  // The change to hand back in minor units: tendered less cash due when above 0, else 0.
  Q_PROPERTY(qint64 changeMinor READ change_minor NOTIFY changed)
  // How much the tendered cash falls short in minor units; 0 when it covers the due.
  Q_PROPERTY(qint64 shortMinor READ short_minor NOTIFY changed)
  // The split's amount still to place in minor units; negative when the legs overpay.
  Q_PROPERTY(qint64 splitRemainingMinor READ split_remaining_minor NOTIFY changed)
  // The cash typed or tapped as tendered, in minor units; 0 when nothing is tendered.
  Q_PROPERTY(qint64 tenderedMinor READ tendered_minor NOTIFY changed)
  // True while the tip row is open for typing.
  Q_PROPERTY(bool tipOpen READ tip_open NOTIFY changed)
  // The tip's method chips: the picked one selected, else the sale's method.
  Q_PROPERTY(QVariantList tipMethods READ tip_methods NOTIFY changed)
  // The change figure is final (a phone shows it beside the tendered field only then).
  Q_PROPERTY(bool changeExact READ change_exact NOTIFY changed)
  // The tip typed, in minor units; 0 without one.
  Q_PROPERTY(qint64 tipMinor READ tip_minor NOTIFY changed)
  // True when the user may waive the bill's service charge (read at loading).
  Q_PROPERTY(bool canWaiveService READ can_waive_service NOTIFY changed)
  // True while the service charge is waived for this charge.
  Q_PROPERTY(bool waiveService READ waive_service NOTIFY changed)
  // The service row: a bill whose service charge may be waived, while it has one or it is waived.
  Q_PROPERTY(bool serviceRow READ service_row NOTIFY changed)
  // True once the charge went through and its outcome stands (the done card shows).
  Q_PROPERTY(bool done READ done NOTIFY changed)
  // The receipt's print: "idle", "printing", "printed", "failed" or "noPrinter"; "" with no model.
  Q_PROPERTY(QString printState READ print_state NOTIFY changed)
  // True when the sale was kept on this terminal to send later (offline); false before done.
  Q_PROPERTY(bool queued READ queued NOTIFY changed)
  // The change the finished sale gave back, in minor units; 0 before done.
  Q_PROPERTY(qint64 changeGivenMinor READ change_given_minor NOTIFY changed)
  // What the finished sale was paid with ("Cash", "Cash + Card"); "" before done.
  Q_PROPERTY(QString paymentLabel READ payment_label NOTIFY changed)
  // The header: the big label (left to right) and the tail after "Charge · ", the subtitle line.
  Q_PROPERTY(QString headerBig READ header_big NOTIFY changed)
  // The header's words after "Charge · " for a cart ("Takeaway" or "Dine in"); "" otherwise.
  Q_PROPERTY(QString headerTail READ header_tail NOTIFY changed)
  // The header's second line (the bill's number or guest, the order's customer); "" when none.
  Q_PROPERTY(QString headerSubtitle READ header_subtitle NOTIFY changed)
  // The hero's detail line under the total ("" when it has no parts).
  Q_PROPERTY(QString heroDetail READ hero_detail NOTIFY changed)
  // With one payment method, the one the charge uses ("" otherwise): shown under the Charge bar.
  Q_PROPERTY(QString methodHint READ method_hint NOTIFY changed)
  // The customer row: shown when the user may attach customers; the attached customerView or
  // undefined.
  Q_PROPERTY(bool canAttachCustomer READ can_attach_customer NOTIFY changed)
  // The attached customer (a customerView), or undefined when none is attached.
  Q_PROPERTY(QVariant customer READ customer NOTIFY changed)
  // For an online order, the order's phone, to seed the customer search; "" otherwise.
  Q_PROPERTY(QString customerSeed READ customer_seed NOTIFY changed)
  // The discount row: whether it stands (never for an online order) and its value text.
  Q_PROPERTY(bool discountRow READ discount_row NOTIFY changed)
  // The discount row's value: the discount's label and amount off, else "No discount".
  Q_PROPERTY(QString discountValue READ discount_value NOTIFY changed)
  // The bill discount picker's chips after "No discount": {id, label, selected} per active preset.
  Q_PROPERTY(QVariantList billDiscounts READ bill_discounts NOTIFY changed)
  // True while no preset is picked for the bill ("No discount" selected).
  Q_PROPERTY(bool noBillDiscount READ no_bill_discount NOTIFY changed)
  // The loyalty member: whether one is attached, the look-up running, its last failure (a UiText),
  // the member's name; the row's title (the programme's name, else "charge.member") and value
  // ("loyalty.scan_card", else "<name> · <balance> <unit>"). `useLoyaltyRow`: the attached
  // customer has a member id and no member is attached (not for an online order).
  Q_PROPERTY(bool loyaltyRow READ loyalty_row NOTIFY changed)
  // True when the attached customer is a member not yet looked up (the "Use their rewards" row).
  Q_PROPERTY(bool useLoyaltyRow READ use_loyalty_row NOTIFY changed)
  // True once a loyalty member is attached to the sale.
  Q_PROPERTY(bool hasMember READ has_member NOTIFY changed)
  // True while the member look-up runs.
  Q_PROPERTY(bool loyaltyBusy READ loyalty_busy NOTIFY changed)
  // Why the last member look-up failed (a UiText); undefined when it did not.
  Q_PROPERTY(QVariant loyaltyError READ loyalty_error NOTIFY changed)
  // The attached member's name; "" without a member.
  Q_PROPERTY(QString memberName READ member_name NOTIFY changed)
  // The loyalty row's title: the programme's name, else the "charge.member" text.
  Q_PROPERTY(QString loyaltyTitle READ loyalty_title NOTIFY changed)
  // The loyalty row's value: "<name> · <balance> <unit>", else the scan-card prompt.
  Q_PROPERTY(QString loyaltyValue READ loyalty_value NOTIFY changed)
  // The member's reward lines that can be ticked or say why not, in the board's order:
  // {index, name, cost, picked, quantity, tappable, reason ("" once picked), mark ("" unpicked,
  // "free", or "1/3 free" for a line of more than one)}; then the closing text: the balance left
  // with its unit ("120 points left", the board's note after " · "), or "loyalty.nothing_claimable"
  // when no line is left ("" without a member).
  Q_PROPERTY(QVariantList rewardLines READ reward_lines NOTIFY changed)
  // The text under the reward lines: the balance left, or nothing claimable; "" without a member.
  Q_PROPERTY(QString rewardsClosing READ rewards_closing NOTIFY changed)
  // The done card's "Add points": whether the sale can take points now.
  Q_PROPERTY(bool canAddPoints READ can_add_points NOTIFY changed)
 public:
  explicit ChargeSheet(CheckoutNotifier* model, QObject* parent = nullptr);

  // A view reading this sheet keeps it once its desk lets it go (`ViewHold`).
  Q_INVOKABLE void viewedBy(QObject* view);
  void let_go();

  Q_INVOKABLE void selectMethod(const QString& id);
  // What is typed into the tendered field ("" is nothing tendered).
  Q_INVOKABLE void typeTendered(const QString& text);
  // A quick cash tile: its amount as tendered, nothing charged.
  Q_INVOKABLE void quickTender(qint64 amount);
  // The Exact tile: the cash due as tendered, then the charge.
  Q_INVOKABLE void exact();
  Q_INVOKABLE void charge();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleSplit();
  Q_INVOKABLE void typeSplit(const QString& method, const QString& text);
  Q_INVOKABLE void fillRest(const QString& method);
  Q_INVOKABLE void toggleTip();
  Q_INVOKABLE void openTip();
  Q_INVOKABLE void closeTip();
  Q_INVOKABLE void setTipMethod(const QString& id);
  Q_INVOKABLE void typeTip(const QString& text);
  Q_INVOKABLE void setWaiveService(bool waive);
  // A customerView.
  Q_INVOKABLE void attachCustomer(const QVariant& customer);
  Q_INVOKABLE void clearCustomer();
  void attach_customer(const core_bridge::CustomerView& customer);
  // The bill discount picker's pick: a preset's id, or undefined for "No discount".
  Q_INVOKABLE void pickBillDiscount(const QVariant& id);
  // The cart discount sheet for this cart (owned by `owner`); QML opens it on `opened` and calls
  // `cartDiscountDone` with its result.
  Q_INVOKABLE velto::ui::checkout::CartDiscountSheet* newCartDiscountSheet(QObject* owner);
  Q_INVOKABLE void cartDiscountDone(bool changed);
  // The loyalty scan sheet's capture: its card or phone goes to the checkout's member look-up.
  Q_INVOKABLE void bindCapture(velto::ui::checkout::LoyaltyCaptureController* capture);
  Q_INVOKABLE void toggleReward(int index);
  Q_INVOKABLE void clearLoyalty();
  // The attached customer's own member looked up (the "Use their rewards" row).
  Q_INVOKABLE void useCustomerLoyalty();
  // The award sheet for the sale just made (owned by `owner`; null before a sale): the done card's
  // "Add points" opens it, with the member attached at checkout awarding at once.
  Q_INVOKABLE velto::ui::checkout::LoyaltyAwardSheet* newAwardSheet(QObject* owner);

  CheckoutNotifier* model() const { return model_; }
  QString target_kind() const;
  bool loaded() const { return model_ && model_->loaded(); }
  bool totals_failed() const { return model_ && model_->totals_failed(); }
  bool placing() const { return model_ && model_->placing(); }
  QString block() const { return model_ ? charge_block_name(model_->block()) : QStringLiteral("loading"); }
  bool can_charge() const { return model_ && model_->can_charge(); }
  bool can_charge_exact() const { return model_ && model_->can_charge_exact(); }
  bool exact_selected() const;
  QString reason_key() const;
  QString bill_notice() const;
  bool bill_closed() const { return model_ && model_->bill_notice() == BillNotice::closed; }
  QVariant error() const;
  QString currency() const { return model_ ? model_->currency() : QString(); }
  bool takes_tender() const { return model_ && checkout::takes_tender(model_->facts()); }
  bool can_split() const { return model_ && checkout::can_split(model_->facts()); }
  bool is_cash() const { return model_ && checkout::is_cash(model_->facts()); }
  bool split_mode() const { return model_ && model_->split_mode(); }
  QVariantList methods() const;
  QVariantList quick_tenders() const;
  QVariantList split_legs() const;
  qint64 subtotal_minor() const { return model_ ? model_->summary().subtotal_minor : 0; }
  qint64 service_minor() const { return model_ ? model_->summary().service_minor : 0; }
  qint64 tax_minor() const { return model_ ? model_->summary().tax_minor : 0; }
  qint64 total_minor() const { return model_ ? model_->summary().total_minor : 0; }
  qint64 due_minor() const { return model_ ? model_->tender().due_minor : 0; }
  qint64 cash_due_minor() const { return model_ ? model_->tender().cash_due_minor : 0; }
  QString due_label_key() const;
  bool is_subtotal() const { return model_ && model_->tender().is_subtotal; }
  qint64 change_minor() const { return model_ ? model_->tender().change_minor : 0; }
  qint64 short_minor() const { return model_ ? model_->tender().short_minor : 0; }
  qint64 split_remaining_minor() const { return model_ ? model_->tender().split_remaining_minor : 0; }
  qint64 tendered_minor() const { return model_ ? model_->tendered_minor() : 0; }
  bool tip_open() const { return model_ && model_->tip_open(); }
  QVariantList tip_methods() const;
  bool change_exact() const { return model_ && model_->tender().change_is_final; }
  qint64 tip_minor() const { return model_ ? model_->tip_minor() : 0; }
  bool can_waive_service() const { return model_ && model_->can_waive_service(); }
  bool waive_service() const { return model_ && model_->waive_service(); }
  bool service_row() const {
    return model_ && target_kind() == QLatin1String("bill") && model_->can_waive_service() &&
           (model_->summary().service_minor >= 1 || model_->waive_service());
  }
  bool done() const { return model_ && model_->outcome().has_value(); }
  QString print_state() const { return model_ ? print_state_name(model_->print_state()) : QString(); }
  bool queued() const { return done() && model_->outcome()->queued; }
  qint64 change_given_minor() const { return done() ? model_->outcome()->change_minor : 0; }
  QString payment_label() const { return done() ? model_->outcome()->payment_label : QString(); }
  QString header_big() const;
  QString header_tail() const;
  QString header_subtitle() const;
  QString hero_detail() const;
  QString method_hint() const;
  bool can_attach_customer() const;
  QVariant customer() const {
    return model_ && model_->customer() ? QVariant::fromValue(*model_->customer()) : QVariant();
  }
  QString customer_seed() const;
  bool discount_row() const;
  QString discount_value() const;
  QVariantList bill_discounts() const;
  bool no_bill_discount() const { return !model_ || !model_->bill_discount(); }
  bool loyalty_row() const { return model_ && target_kind() != QLatin1String("online") && model_->loyalty_enabled(); }
  bool has_member() const { return model_ && model_->loyalty_scan().has_value(); }
  bool loyalty_busy() const { return model_ && model_->loyalty_busy(); }
  QVariant loyalty_error() const;
  QString member_name() const { return has_member() ? model_->loyalty_scan()->member.name : QString(); }
  bool use_loyalty_row() const;
  QString loyalty_title() const;
  QString loyalty_value() const;
  QVariantList reward_lines() const;
  QString rewards_closing() const;
  bool can_add_points() const;

 signals:
  void changed();
  // A bill discount needs a manager before the charge: the host opens the approval sheet.
  void approvalAsked(velto::ui::checkout::ApprovalPrompt* prompt);
  // A member was attached by the scan sheet's capture: the sheet closes.
  void memberAttached();

 private:
  // The charge behind the bill-discount gate: the core's decision asked on every press; "deny"
  // shows its reason, "needs_approval" asks a manager first (a dismissal charges nothing).
  void gated(const std::function<void()>& go);

  QPointer<CheckoutNotifier> model_;
  ViewHold hold_;
};

using Translate = std::function<QString(const QString& key)>;

// The charge sheet's header for a target: the big label after "Charge · " (set left to right),
// the tail text, the subtitle (each "" when there is none).
//
// | target | big label                                 | tail            | subtitle                       |
// |--------|-------------------------------------------|-----------------|--------------------------------|
// | cart   | -                                         | "charge.takeaway" ("charge.dine_in" when eaten in) | - |
// | bill   | the table's label, else the bill's number | -               | "charge.bill <number>" beside a |
// |        |                                           |                 | label, else the guest's name    |
// | online | its display code, else "#" + 6 of its id  | -               | name · phone · "delivery.<channel>" |
struct ChargeHeader {
  QString big, tail, subtitle;
  bool operator==(const ChargeHeader&) const = default;
};
ChargeHeader charge_header(const ChargeTarget& target, bool dine_in, const Translate& tr);

// The hero's detail line under the total, parts joined with " · ", each amount without currency in
// a left-to-right isolate. Amounts that exclude what the server adds: only "charge.subtotal_hint",
// when the bill has a service charge or prices exclude tax. Otherwise the subtotal, then the
// discount, service and delivery fee when above 0, then the tax ("charge.vat_included" or
// "order.tax", the rate in percent when known, the amount; exclusive tax with a "+").
struct HeroFacts {
  CheckoutSummary summary;
  bool subtotal_only = false;
  double service_charge_rate = 0.0, tax_rate = 0.0;
  bool tax_inclusive = true;
  // A cart's staff drinks, first on the line: "staff_pool.badge −<covered>", then the extras
  // ("staff_pool.line_extras <extras>") when above 0.
  std::optional<core_bridge::CartStaffSummary> staff;
};
QString hero_detail(const HeroFacts& facts, const Translate& tr);

// The kind of a method tile by the method's cash flag, else its icon word (any case):
//
// | icon words                                                                  | kind     |
// |-----------------------------------------------------------------------------|----------|
// | credit_card, card, creditcard, visa, mastercard, debit                      | "card"   |
// | wallet, ewallet, e_wallet, qr_code, qr, smartphone, phone, mobile, vodafone, | "wallet" |
// | instapay                                                                    |          |
// | any other (cash, delivery, gift_card, link, ...)                            | "custom" |
QString method_kind(const core_bridge::PaymentMethodView& method);
// The kit's glyph of a method's icon word (any case): banknote (money, cash, banknote), card (the
// card words above), wallet (wallet, ewallet, e_wallet), scan (qr_code, qr), phone (smartphone,
// phone, mobile, vodafone, instapay), bike (delivery), star (gift_card), globe (link), else tag.
QString payment_glyph(const QString& icon_word);
// A tile shows its kind word under the name unless the word is the name (trimmed, any case).
bool shows_kind_word(const QString& kind_word, const QString& name);

}  // namespace velto::ui::checkout
