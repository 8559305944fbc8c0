/*
 * Turns the history's selected sale into ready-made rows, texts and flags, and starts the acts a
 * user can take on that sale. The free functions work on plain values: they choose the figures,
 * order the totals rows and name what blocks a void or a refund. SalePanel copies the selected
 * sale from the HistoryNotifier in `rebuild`, fills its three row models and cached fields from
 * it, then emits `changed` once they all agree. `rebuild` runs when the notifier changes, when the
 * language changes and after a customer is attached or detached. Receipt work goes through
 * `resolve_receipt`, whose answer may come later, so its callbacks hold guarded pointers and check
 * the sale's id again.
 */
#include "history/sale_panel.h"

#include <QDateTime>
#include <QFuture>
#include <QStringList>

#include <utility>

#include "checkout/chit_printing.h"
#include "checkout/points_given.h"
#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "frame/calls.h"
#include "frame/instant.h"
#include "history/history_notifier.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

using core_bridge::OrderDetailView;
using core_bridge::OrderRefundsView;
using core_bridge::OrderSummaryView;
using core_bridge::ReceiptView;
using core_bridge::Reply;
namespace api = core_bridge::api;

namespace {

// Drops the error of a failed reply, so callers pick a quiet fallback with value_or. Calls whose
// refusal the user must see read the Reply itself and pass its error to surfaceError.
template <class T>
std::optional<T> panel_value(const Reply<T>& reply) {
  if (reply.ok()) return reply.value();
  return std::nullopt;
}

// The title is stored as given: a text key for the fixed rows, which read_totals translates later,
// or a deal's own name.
PanelRow panel_total_row(const QString& key, const QString& title, qint64 amount) {
  PanelRow r;
  r.key = key;
  r.title = title;
  r.amount = amount;
  return r;
}

}  // namespace

SaleFigures sale_figures(const OrderSummaryView& sale, const std::optional<OrderDetailView>& detail,
                         const std::optional<ReceiptView>& receipt) {
  SaleFigures f;
  // Without the detail, gross and subtotal are both the row's subtotal. With it they can differ:
  // gross feeds the subtotal row, while subtotal goes to the core's inclusive-tax question.
  f.gross = detail ? detail->gross_subtotal_minor : sale.subtotal_minor;
  f.subtotal = detail ? detail->subtotal_minor : sale.subtotal_minor;
  // Three sources in order: the detail, then the receipt, then 0. A detail with discount 0 wins
  // over a receipt with a discount, because the choice is by presence and not by amount.
  f.discount = detail ? detail->discount_minor : receipt ? receipt->discount_minor : 0;
  f.tax = detail ? detail->tax_minor : sale.tax_minor;
  f.service = receipt ? receipt->service_charge_minor : 0;
  f.tip = receipt ? receipt->tip_minor : 0;
  f.delivery = receipt ? receipt->delivery_fee_minor : 0;
  // The total comes from the row in every case, so it does not move when the detail arrives.
  f.total = sale.total_minor;
  return f;
}

QList<PanelRow> total_rows(const OrderSummaryView& sale, const std::optional<OrderDetailView>& detail,
                           const SaleFigures& f, bool inclusive) {
  QList<PanelRow> rows;
  const QString tax_key = inclusive ? QStringLiteral("history.vat_included") : QStringLiteral("order.tax");
  rows.append(panel_total_row(QStringLiteral("sale-subtotal"), QStringLiteral("order.subtotal"), f.gross));
  if (detail) {
    // By index and name: a sale may hold two deals of one name.
    for (int i = 0; i < detail->deals.size(); ++i) {
      const core_bridge::ReceiptDealView& deal = detail->deals[i];
      // Two deals named "Lunch" taking 300 each become "sale-deal-0-Lunch" and
      // "sale-deal-1-Lunch", both with amount -300. The "sale-deal-" prefix is also what
      // read_totals tests to leave the name untranslated, so the two must change together.
      PanelRow r = panel_total_row(QStringLiteral("sale-deal-%1-%2").arg(i).arg(deal.name), deal.name, -deal.discount_minor);
      r.tone = QStringLiteral("success");
      rows.append(r);
    }
  }
  if (f.discount > 0) {
    PanelRow r = panel_total_row(QStringLiteral("sale-discount"), QStringLiteral("order.discount"), -f.discount);
    r.tone = QStringLiteral("success");
    rows.append(r);
  }
  if (f.service > 0) rows.append(panel_total_row(QStringLiteral("sale-service"), QStringLiteral("history.service"), f.service));
  // The tax row is made in one of two places, here or after the total, and never in both, so the
  // key "sale-tax" stays unique in the list. It is added even when the tax is 0.
  if (!inclusive) rows.append(panel_total_row(QStringLiteral("sale-tax"), tax_key, f.tax));
  PanelRow total = panel_total_row(QStringLiteral("sale-total"), QStringLiteral("order.total"), f.total);
  total.emphasised = true;
  total.struck = sale.status == u"voided";
  rows.append(total);
  if (inclusive) {
    PanelRow r = panel_total_row(QStringLiteral("sale-tax"), tax_key, f.tax);
    r.muted = true;
    rows.append(r);
  }
  if (f.tip > 0) {
    PanelRow r = panel_total_row(QStringLiteral("sale-tip"), QStringLiteral("history.tip"), f.tip);
    r.muted = true;
    rows.append(r);
  }
  return rows;
}

// A sale's state blocks both a refund and a void. Refunds on a sale block only a further refund
// once nothing is left: a void the core or the service refuses comes back in their words.
QString void_block_key(const OrderSummaryView& sale) {
  const auto state = sale_state(sale);
  // No state means a normal sale, which nothing blocks.
  if (!state) return {};
  switch (*state) {
    case SaleState::Voided: return QStringLiteral("history.void_cannot_voided");
    case SaleState::Queued: return QStringLiteral("history.void_cannot_queued");
    case SaleState::Failed: return QStringLiteral("history.void_cannot_failed");
  }
  return {};
}

// The void's key comes first, so a voided, queued or failed sale gives the same key for both acts;
// block_text relies on that to say the reason once.
QString refund_block_key(const OrderSummaryView& sale, const std::optional<OrderRefundsView>& refunds) {
  const QString blocked = void_block_key(sale);
  if (!blocked.isEmpty()) return blocked;
  // Refunds held for another sale are ignored, and refunds not yet read do not block. With 1000
  // refunded and 0 remaining the refund is blocked; with 1 remaining it is still open.
  if (refunds && refunds->order_id == sale.id && refunds->refundable_remaining_minor <= 0)
    return QStringLiteral("history.refund_all");
  return {};
}

QVariant PanelRowsModel::data(const QModelIndex& index, int role) const {
  // A row past the end gives an empty value instead of indexing outside the list. Negative rows
  // are already caught by isValid.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const PanelRow& r = rows_[index.row()];
  switch (role) {
    case KeyRole: return r.key;
    case TitleRole: return r.title;
    case SubtitleRole: return r.subtitle;
    // An unpriced row returns an invalid QVariant, which QML sees as undefined, so it can be told
    // apart from a real amount of 0.
    case AmountRole: return r.priced ? QVariant(r.amount) : QVariant();
    case ToneRole: return r.tone;
    case EmphasisedRole: return r.emphasised;
    case MutedRole: return r.muted;
    case StruckRole: return r.struck;
    case IndentedRole: return r.indented;
    default: return {};
  }
}

// These names are what QML delegates bind to; a renamed entry breaks them without a compile error.
QHash<int, QByteArray> PanelRowsModel::roleNames() const {
  return {{KeyRole, "key"},           {TitleRole, "title"},   {SubtitleRole, "subtitle"},
          {AmountRole, "amount"},     {ToneRole, "tone"},     {EmphasisedRole, "emphasised"},
          {MutedRole, "muted"},       {StruckRole, "struck"}, {IndentedRole, "indented"}};
}

// Rows are matched by key, so the keys within one list must be unique, and a row that should
// survive an update must keep its key.
void PanelRowsModel::apply(const QList<PanelRow>& next) {
  apply_keyed(rows_, next, [](const PanelRow& r) { return r.key; });
}

// The three models are children of the panel and are made once. Their properties are CONSTANT, so
// later updates change the rows inside and never replace a model.
SalePanel::SalePanel(QObject* parent)
    : QObject(parent), lines_(new PanelRowsModel(this)), totals_(new PanelRowsModel(this)), refunds_(new PanelRowsModel(this)) {
  // A line's count reads in the language's own order, so the lines are worded again when it changes.
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, &SalePanel::rebuild);
}

HistoryNotifier* SalePanel::history() const { return history_; }

void SalePanel::set_history(HistoryNotifier* history) {
  if (history_ == history) return;
  // Drops each connection from the old notifier to this panel, so its later changes no longer
  // trigger a rebuild here. Refund forms are receivers of their own and keep theirs.
  if (history_) disconnect(history_, nullptr, this, nullptr);
  history_ = history;
  if (history_) connect(history_, &HistoryNotifier::changed, this, &SalePanel::rebuild);
  emit historyChanged();
  rebuild();
}

// Without a notifier this is a default handle, so the acts test history_ before they call the
// core.
core_bridge::CoreHandle SalePanel::core() const { return history_ ? history_->core_handle() : core_bridge::CoreHandle(); }

// The kit's texts: the core's catalog in the language in force.
QString SalePanel::tr_(const QString& key) const { return Texts::instance()->tr(key); }

QString SalePanel::block_text() const {
  const QString v = void_block_.isEmpty() ? QString() : tr_(void_block_);
  const QString r = refund_block_.isEmpty() ? QString() : tr_(refund_block_);
  // Equal texts are said once, which also covers both being empty. A voided sale gives v == r and
  // one sentence; a sale refunded in full has v empty and shows r alone.
  if (v == r || r.isEmpty()) return v;
  if (v.isEmpty()) return r;
  return v + u' ' + r;
}

// The returned function can outlive the prompts object, so it holds it through a QPointer. The
// core handle is taken now, not when a manager is finally asked.
AskManager SalePanel::asker(ManagerPrompts* prompts) const {
  return [prompts = QPointer<ManagerPrompts>(prompts), c = core()](ManagerAsk ask, ApprovalAnswer answer) {
    if (!prompts) {
      // With the prompts gone nobody can approve, so the caller is answered with none instead of
      // being left waiting.
      if (answer) answer(std::nullopt);
      return;
    }
    prompts->show(ask_manager(c, std::move(ask), std::move(answer), prompts));
  };
}

// The form starts from a copy of the shown sale and the refunds known so far. Without an owner the
// panel becomes its parent, so it is still deleted.
RefundForm* SalePanel::newRefundForm(ManagerPrompts* prompts, QObject* owner) {
  if (!sale_ || !history_) return nullptr;
  auto* form =
      new RefundForm(core(), *sale_, history_->refunds(), history_->shared(), asker(prompts), owner ? owner : this);
  // The sale's refunds may come after the sheet opened: what is left is then read as they come.
  connect(history_, &HistoryNotifier::changed, form,
          [form, history = history_] { form->take_refunds(history->refunds()); });
  return form;
}

VoidForm* SalePanel::newVoidForm(ManagerPrompts* prompts, QObject* owner) {
  if (!sale_ || !history_) return nullptr;
  return new VoidForm(core(), *sale_, history_->shared(), asker(prompts), owner ? owner : this);
}

QVariantList SalePanel::reasons(bool refund) const {
  QVariantList out;
  for (const ReasonChoice& r : refund ? refund_reasons() : void_reasons())
    out.append(QVariantMap{{QStringLiteral("word"), r.word}, {QStringLiteral("key"), r.key}});
  return out;
}

void SalePanel::rebuild() {
  // The panel keeps its own copy of the sale, so everything read below and every later act works
  // on one sale until the next rebuild.
  sale_ = history_ ? history_->selected() : std::nullopt;
  if (!sale_) {
    lines_->apply({});
    totals_->apply({});
    refunds_->apply({});
    emit changed();
    return;
  }
  const core_bridge::CoreHandle c = core();
  const Sale& sale = *sale_;
  // Two layers: the outer optional is empty when the call failed, the inner one when there is no
  // session. Either way the currency becomes "".
  const auto session = panel_value(api::current_session(c));
  currency_ = session && *session ? (*session)->currency_code : QString();
  read_heading(c, sale);
  // Set before line_rows, which returns no rows while loading_ is true. In the same way currency_
  // must be set first, since line_rows prices the modifiers with it.
  loading_ = history_->detail_loading();
  read_totals(c, sale);
  // While the next sale's detail is read the lines are hidden behind the placeholder; their rows
  // stay made, so the lines read next take the same rows instead of new ones.
  if (!loading_) lines_->apply(line_rows(c));
  refunds_->apply(refund_rows(c, sale));
  read_acts(c, sale);
  emit changed();
}

void SalePanel::read_heading(const core_bridge::CoreHandle& c, const Sale& sale) {
  const Translate tr = [this](const QString& key) { return tr_(key); };
  title_ = sale_title(sale, tr);
  QStringList meta;
  // If the core cannot format the time, the raw created_at text is shown, so the line still starts
  // with a time.
  meta.append(isolate(panel_value(api::format_stamp(c, sale.created_at)).value_or(sale.created_at)));
  // A bill's reference is its number, already in the title.
  if (sale.order_ref && !sale.order_ref->isEmpty() && *sale.order_ref != sale.display_number) meta.append(ltr(*sale.order_ref));
  meta.append(order_type_label(sale.order_type, tr));
  if (sale.teller_name && !sale.teller_name->isEmpty()) meta.append(isolate(*sale.teller_name));
  meta.append(sale_payment_label(c, sale));
  if (sale.customer_name && !sale.customer_name->isEmpty()) meta.append(isolate(*sale.customer_name));
  meta_ = line_of(meta, VeltoLocale::instance()->code());

  const auto state = sale_state(sale);
  // loyaltyOpen compares against these exact words and QML reads them through `state`, so they are
  // identifiers and must not be translated.
  state_ = !state ? QString() : *state == SaleState::Voided ? QStringLiteral("voided")
                              : *state == SaleState::Failed ? QStringLiteral("failed") : QStringLiteral("queued");
  state_hint_ = state ? tr_(sale_state_hint_key(*state)) : QString();
  status_ = order_status(sale);
}

void SalePanel::read_totals(const core_bridge::CoreHandle& c, const Sale& sale) {
  const auto& detail = history_->detail();
  const SaleFigures f = sale_figures(sale, detail, history_->receipt());
  // The core decides from the figures whether the tax was inside the prices; if the call fails the
  // tax counts as added on top and its row stands before the total.
  inclusive_ = panel_value(api::sale_tax_inclusive(c, f.subtotal, f.discount, f.service, f.delivery, f.tax, f.total)).value_or(false);
  QList<PanelRow> totals = total_rows(sale, detail, f, inclusive_);
  for (PanelRow& r : totals)
    if (!r.key.startsWith(u"sale-deal-")) r.title = tr_(r.title);
  totals_->apply(totals);
}

QList<PanelRow> SalePanel::line_rows(const core_bridge::CoreHandle& c) const {
  QList<PanelRow> lines;
  const auto& detail = history_->detail();
  if (!detail || loading_) return lines;
  for (int i = 0; i < detail->lines.size(); ++i) {
    const core_bridge::OrderDetailLineView& line = detail->lines[i];
    PanelRow r;
    // Keyed by position, so the first line of the next sale has the same key as the first line of
    // this one and can take over its row.
    r.key = QStringLiteral("sale-line-%1").arg(i);
    r.title = quantity(line.qty) + u' ' + line.name;
    QStringList mods;
    if (line.size_label && !line.size_label->isEmpty()) mods.append(*line.size_label);
    // Addons come before optionals, after the size, and both lists are worded alike.
    for (const auto* list : {&line.addons, &line.optionals}) {
      for (const core_bridge::ReceiptModifierView& m : *list) {
        // A free modifier shows its name alone, as does a priced one when no currency is known. At
        // price 0 "Oat milk" stays "Oat milk"; at 50 the formatted amount follows the name.
        if (m.price_minor < 1 || currency_.isEmpty()) {
          mods.append(m.name);
        } else {
          mods.append(m.name + u' ' + panel_value(api::format_money(c, m.price_minor, currency_, true)).value_or(QString()));
        }
      }
    }
    r.subtitle = mods.join(QStringLiteral(" · "));
    r.amount = line.line_total_minor;
    r.indented = line.kind == u"combo_part";
    // A pick is priced in its combo: it shows its supplement, or nothing.
    r.priced = !r.indented || r.amount > 0;
    lines.append(r);
  }
  return lines;
}

// Not const: besides making the rows it sets the summary label and amount, so it has to run on
// each rebuild with a sale.
QList<PanelRow> SalePanel::refund_rows(const core_bridge::CoreHandle& c, const Sale& sale) {
  QList<PanelRow> rows;
  // Cleared before the early return, so a sale without refunds does not keep the previous sale's
  // summary.
  refunds_summary_.clear();
  refunds_summary_amount_ = 0;
  const auto& refunds = history_->refunds();
  // The notifier may still hold another sale's refunds, so the order id is compared before any row
  // is made.
  if (!refunds || refunds->order_id != sale.id || refunds->refunded_minor <= 0) return rows;
  for (int i = 0; i < refunds->refunds.size(); ++i) {
    const core_bridge::RefundView& refund = refunds->refunds[i];
    PanelRow r;
    r.key = QStringLiteral("sale-refund-%1-%2").arg(i).arg(refund.id);
    // A method the core has no label for falls back to its raw name.
    r.title = panel_value(api::payment_method_label(c, refund.method)).value_or(refund.method);
    QStringList parts;
    if (!refund.issued_by_name.isEmpty()) parts.append(refund.issued_by_name);
    if (refund.queued) parts.append(tr_(QStringLiteral("history.refund_queued")));
    r.subtitle = parts.join(QStringLiteral(" · "));
    r.amount = -refund.amount_minor;
    rows.append(r);
  }
  const bool left = refunds->refundable_remaining_minor > 0;
  refunds_summary_ = tr_(left ? QStringLiteral("history.refund_left_label") : QStringLiteral("history.refund_all"));
  // Of a 1000 sale with 300 refunded, the label says what is left and the amount is 700. Once all
  // 1000 is refunded, the label is "history.refund_all" and the amount 1000.
  refunds_summary_amount_ = left ? refunds->refundable_remaining_minor : refunds->refunded_minor;
  return rows;
}

void SalePanel::read_acts(const core_bridge::CoreHandle& c, const Sale& sale) {
  const auto& refunds = history_->refunds();
  void_block_ = void_block_key(sale);
  refund_block_ = refund_block_key(sale, refunds);
  // The reply's value is itself optional, so this flattens two cases into one: a failed call and a
  // sale without a customer both leave customer_ empty.
  customer_ = panel_value(api::order_customer(c, sale.id)).value_or(std::nullopt);
  // A failed permission check counts as not allowed.
  can_attach_ = panel_value(api::can(c, QStringLiteral("customers.attach"))).value_or(false);
}


QString SalePanel::customer_value() const {
  if (!customer_) return tr_(QStringLiteral("customers.search_hint"));
  if (!customer_->is_member) return customer_->name;
  return customer_->name + QStringLiteral(" · ") + tr_(QStringLiteral("customers.member"));
}

QString SalePanel::customer_subtitle() const {
  if (!customer_) return {};
  const QString phone = customer_->phone.value_or(QString());
  // A phone that is present but empty is treated as missing, so the hint is tried next.
  return phone.isEmpty() ? customer_->phone_hint.value_or(QString()) : phone;
}

void SalePanel::setCustomer(const QVariant& customer) {
  if (!sale_ || !history_) return;
  std::optional<QString> id;
  // A value holding no CustomerView leaves id empty, and the core is then called with no customer,
  // which detaches.
  if (customer.canConvert<core_bridge::CustomerView>()) id = customer.value<core_bridge::CustomerView>().id;
  const auto r = api::attach_customer(core(), sale_->id, id);
  if (!r.ok()) {
    if (const core_bridge::VeltoError* error = r.error()) history_->surfaceError(*error);
  } else if (id) {
    history_->showToast(tr_(QStringLiteral("customers.attached")), QStringLiteral("success"), QStringLiteral("checkmark.circle"));
  }
  // Runs after success and refusal alike, so the row shows what the core now holds and not what
  // was asked for.
  rebuild();
}

QString SalePanel::actSubtitle(const QVariant& remaining) const {
  if (!sale_) return {};
  const core_bridge::CoreHandle c = core();
  const auto money = [&](qint64 minor) { return panel_value(api::format_money(c, minor, currency_, false)).value_or(QString()); };
  QStringList parts{title_, money(sale_->total_minor)};
  // QML may leave the argument out or pass undefined or null; each gives just the title and the
  // total.
  if (remaining.isValid() && !remaining.isNull()) {
    const qint64 left = remaining.toLongLong();
    // For a total of 1000, a remaining 1000 adds nothing, 700 adds the amount left, and 0 adds
    // "history.refund_all".
    if (left != sale_->total_minor) {
      parts.append(left <= 0 ? tr_(QStringLiteral("history.refund_all"))
                             : tr_(QStringLiteral("history.refund_left")).replace(QStringLiteral("{amount}"), money(left)));
    }
  }
  return parts.join(QStringLiteral(" \u00B7 "));
}

bool SalePanel::loyaltyOpen() const {
  if (!sale_ || !history_ || !history_->loyalty_offered()) return false;
  // Reads the state left by the last rebuild. A queued sale passes, since newLoyaltyAward can
  // award it by its local id.
  if (state_ == QLatin1String("voided") || state_ == QLatin1String("failed")) return false;
  // Points already given for this sale close the offer, even while the core's award window is
  // still open.
  if (history_->shared() && checkout::PointsGiven::of(*history_->shared())->given(sale_->id, checkout::PointsGiven::ref_key(sale_->order_ref)))
    return false;
  const QString now = frame::system_utc_now().toString(Qt::ISODateWithMs);
  return panel_value(api::loyalty_award_window_open(core(), sale_->created_at, now)).value_or(false);
}

void SalePanel::resolve_receipt(std::function<void(std::optional<ReceiptView>)> then) {
  if (!sale_ || !history_) return then(std::nullopt);
  // The held receipt is passed on at once, so `then` can run before this function returns; callers
  // must have their own state ready before calling.
  if (history_->receipt()) return then(history_->receipt());
  const QString id = sale_->id;
  frame::when(api::order_receipt_view(core(), id),
              [self = QPointer<SalePanel>(this), id, then = std::move(then)](const Reply<ReceiptView>& r) {
        // The user may have picked another sale, or the panel may be gone, while the core
        // answered. The late receipt is then dropped without a toast, so a reprint cannot print
        // the wrong sale.
        if (!self || !self->history_ || !self->sale_ || self->sale_->id != id) return then(std::nullopt);
        if (!r.ok()) {
          if (const core_bridge::VeltoError* error = r.error()) self->history_->surfaceError(*error);
          return then(std::nullopt);
        }
        then(r.value());
      });
}

void SalePanel::reprint(checkout::ReceiptPreview* preview) {
  if (reprinting_ || !preview || !sale_) return;
  // Raised before resolve_receipt, which may call back at once. Set afterwards, it could overwrite
  // the false written by `done` and block further reprints.
  reprinting_ = true;
  emit changed();
  const QPointer<SalePanel> self(this);
  const QPointer<checkout::ReceiptPreview> printer(preview);
  // The common end of a reprint: it clears the flag first, then toasts. An empty state means there
  // was no receipt or no printer object; any refusal was toasted already, so nothing more is said.
  const auto done = [self](std::optional<checkout::PrintState> state) {
    if (!self) return;
    self->reprinting_ = false;
    emit self->changed();
    if (!state || !self->history_) return;
    const auto say = [&](const char* key, const char* tone) {
      self->history_->showToast(self->tr_(QLatin1String(key)), QLatin1String(tone),
                                QLatin1String(*state == checkout::PrintState::printed ? "checkmark.circle"
                                                                                       : "exclamationmark.triangle"));
    };
    switch (*state) {
      case checkout::PrintState::printed: return say("receipt.printed", "success");
      case checkout::PrintState::noPrinter: return say("receipt.no_printer", "warning");
      case checkout::PrintState::failed: return say("receipt.print_failed", "danger");
      // Neither is an outcome to report, so they give no toast.
      case checkout::PrintState::idle:
      case checkout::PrintState::printing: return;
    }
  };
  resolve_receipt([printer, done](std::optional<ReceiptView> receipt) {
    // The preview object can be destroyed while the receipt is fetched; ending through `done`
    // still frees the button.
    if (!receipt || !printer) return done(std::nullopt);
    frame::when(printer->print_receipt(*receipt, false), [done](checkout::PrintState state) { done(state); });
  });
}

void SalePanel::preview() {
  resolve_receipt([self = QPointer<SalePanel>(this)](std::optional<ReceiptView> receipt) {
    if (self && receipt) emit self->previewReady(QVariant::fromValue(*receipt));
  });
}

checkout::LoyaltyAwardSheet* SalePanel::newLoyaltyAward(QObject* owner) {
  if (!sale_) return nullptr;
  checkout::LoyaltyAwardSheet::Sale sale;
  sale.sold_at = sale_->created_at;
  // Exactly one of the two ids is set: the local one while the sale is unsynced, else the order's
  // own.
  if (sale_->unsynced) sale.local_order_id = sale_->id;
  else sale.order_id = sale_->id;
  // A member customer on the sale is awarded at once, with no card asked for.
  if (customer_) sale.member_id = customer_->member_id;
  auto* sheet = new checkout::LoyaltyAwardSheet(core(), std::move(sale), owner ? owner : this);
  if (history_ && history_->shared()) {
    checkout::PointsGiven* given = checkout::PointsGiven::of(*history_->shared());
    sheet->set_points_given(given);
    // Passes the points record's change on as the panel's own `changed`, without a rebuild, so QML
    // can ask loyaltyOpen again. The unique connection stops each newly opened sheet from adding
    // another emission for the same record.
    connect(given, &checkout::PointsGiven::changed, this, &SalePanel::changed, Qt::UniqueConnection);
  }
  return sheet;
}

}  // namespace velto::ui::history
