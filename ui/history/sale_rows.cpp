/*
 * Turns sale records from the core bridge into what an order list searches, sorts and shows. One
 * path is for finding: sale_row() prepares a row's keys, newest_first() sorts the indices once,
 * and kept() narrows that order with a SaleQuery without sorting again. The other is for showing:
 * OrderRows::relabel() unpacks the given orders, read_sale_labels() words them through the core
 * and the text catalog, and SalesModel::apply() merges them into the rows that data() reads. Both
 * carry a Sale, and pill, tone and rail all come from order_status().
 */
#include "history/sale_rows.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/input.h"
#include "design_system/texts.h"
#include "history/order_rows.h"

namespace velto::ui::history {

using core_bridge::OrderSummaryView;

// The type filters look only at order_type, so a voided dine-in sale passes both DineIn and
// Voided. Online stands for the stored word "delivery".
bool filter_matches(OrdersFilter filter, const OrderSummaryView& sale) {
  switch (filter) {
    case OrdersFilter::All: return true;
    case OrdersFilter::DineIn: return sale.order_type == u"dine_in";
    case OrdersFilter::Takeaway: return sale.order_type == u"takeaway";
    case OrdersFilter::Online: return sale.order_type == u"delivery";
    case OrdersFilter::Voided: return sale.status == u"voided";
  }
  // Reached only by a value outside the enumerators, which then keeps each sale.
  return true;
}

// The order of the tests decides when several hold: a voided sale that is still unsynced is
// Voided, not Queued.
std::optional<SaleState> sale_state(const OrderSummaryView& sale) {
  if (sale.status == u"voided") return SaleState::Voided;
  if (sale.status == u"failed") return SaleState::Failed;
  if (sale.unsynced) return SaleState::Queued;
  return std::nullopt;
}

QString sale_state_hint_key(SaleState state) {
  switch (state) {
    case SaleState::Voided: return QStringLiteral("history.voided_hint");
    case SaleState::Failed: return QStringLiteral("history.failed_hint");
    case SaleState::Queued: return QStringLiteral("history.queued_hint");
  }
  return {};
}

// The first match wins: sale_state() goes before the refund words, and those before the price
// flag, so an unsynced refunded sale reads as queued and a flagged refunded one as refunded. A
// status word not tested here ends as paid, so a new status needs its own branch above the last
// return.
SaleStatus order_status(const OrderSummaryView& sale) {
  if (const auto state = sale_state(sale)) {
    switch (*state) {
      case SaleState::Voided: return {QStringLiteral("history.voided"), QStringLiteral("neutral"), QStringLiteral("close")};
      case SaleState::Failed: return {QStringLiteral("history.failed"), QStringLiteral("danger"), {}};
      case SaleState::Queued: return {QStringLiteral("history.queued"), QStringLiteral("warning"), QStringLiteral("half")};
    }
  }
  if (sale.status == u"refunded") return {QStringLiteral("history.refunded"), QStringLiteral("danger"), {}};
  if (sale.status == u"partially_refunded") {
    return {QStringLiteral("history.status_part_refunded"), QStringLiteral("warning"), {}};
  }
  if (sale.price_flagged) return {QStringLiteral("history.price_flagged"), QStringLiteral("warning"), QStringLiteral("percent")};
  return {QStringLiteral("history.status_paid"), QStringLiteral("success"), {}};
}

QString order_rail(const OrderSummaryView& sale) {
  const QString tone = order_status(sale).tone;
  // Only the tone is compared, so a price-flagged sale, whose tone is "warning", does get a rail.
  return tone == u"success" ? QString() : tone;
}

std::optional<QString> sale_number_text(const OrderSummaryView& sale) {
  // The core names a sale it knows no number, reference or device code of by the number alone, 0
  // (a peer's bill settled here offline): that is no number.
  const bool none = sale.display_number == u"0" && !sale.order_number;
  if (!sale.display_number.isEmpty() && !none) return sale.display_number;
  // Reached with an empty display number, or with "0" and no order number. An empty one with order
  // number 12 gives "12"; without an order number there is no text, and callers fall back to a
  // plain word.
  if (sale.order_number) return QString::number(*sale.order_number);
  return std::nullopt;
}

QString sale_number(const OrderSummaryView& sale, const Translate& tr) {
  const auto n = sale_number_text(sale);
  return n ? u'#' + *n : tr(QStringLiteral("history.order"));
}

QString sale_title(const OrderSummaryView& sale, const Translate& tr) {
  const QString word = tr(QStringLiteral("history.sale"));
  const auto n = sale_number_text(sale);
  return n ? word + u' ' + ltr(QString(u'#' + *n)) : word;
}

QString order_type_label(const QString& word, const Translate& tr) {
  if (word == u"dine_in") return tr(QStringLiteral("history.type.dine_in"));
  if (word == u"delivery") return tr(QStringLiteral("history.type.online"));
  if (word == u"takeaway") return tr(QStringLiteral("history.type.takeaway"));
  return word;
}

SaleQuery SaleQuery::of(const QString& typed) {
  SaleQuery q;
  q.lower = typed.trimmed().toLower();
  q.number = q.lower.startsWith(u'#') ? q.lower.mid(1) : q.lower;
  // Digits are folded only for the phone key; `lower` and `number` keep the characters as typed.
  const QString folded = fold_digits(q.lower);
  QString digits;
  qsizetype shown = 0;
  for (const QChar c : folded) {
    if (c.isSpace()) continue;
    // Counts every character that is not a space, letters and signs too, as the measure for the
    // half-digits test below.
    ++shown;
    if (c >= u'0' && c <= u'9') digits += c;
  }
  if (digits.startsWith(QStringLiteral("00"))) digits = digits.mid(2);
  // "table 1234" has 4 digits among 9 shown characters, and 2 * 4 < 9, so it is no phone; "0100
  // 123 4567" has 11 of 11 and is one. The length is tested after a leading "00" is gone, so
  // "00123" leaves 3 digits and gives none.
  if (digits.size() >= 4 && 2 * digits.size() >= shown) q.phone = digits;
  return q;
}

namespace {

// Tries the strictest reading first and gives none when all fail; newest_first() then puts the row
// after the dated ones.
std::optional<qint64> parse_ms(const QString& stamp) {
  QDateTime at = QDateTime::fromString(stamp, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(stamp, Qt::ISODate);
  if (!at.isValid()) {
    // Fractions finer than milliseconds: keep three digits.
    const qsizetype dot = stamp.indexOf(u'.');
    if (dot > 0) {
      qsizetype end = dot + 1;
      while (end < stamp.size() && stamp[end].isDigit()) ++end;
      // "10:00:00.123456Z" becomes "10:00:00.123Z": cut, not rounded. The text after the fraction
      // must be kept, because a stamp without its zone would be read as local time.
      if (end - dot - 1 > 3) at = QDateTime::fromString(stamp.left(dot + 4) + stamp.mid(end), Qt::ISODateWithMs);
    }
  }
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

}  // namespace

Sale sale_of(const core_bridge::OrderRowView& row) {
  Sale sale;
  // Assigns only the base part of the Sale; the legs are a member of the derived type and are
  // copied separately.
  static_cast<OrderSummaryView&>(sale) = row.summary;
  sale.payment_legs = row.payment_legs;
  return sale;
}

QList<Sale> sales_of(const QList<core_bridge::OrderRowView>& rows) {
  QList<Sale> out;
  out.reserve(rows.size());
  for (const core_bridge::OrderRowView& row : rows) out.append(sale_of(row));
  return out;
}

QList<OrderSummaryView> summaries_of(const QList<Sale>& sales) {
  QList<OrderSummaryView> out;
  out.reserve(sales.size());
  // Appending a Sale to a list of its base type copies the summary alone, so the payment legs do
  // not survive this.
  for (const Sale& sale : sales) out.append(sale);
  return out;
}

// Text keys are lowered here because matches_search() compares case-sensitively against a query
// that is already lower case.
SaleRow sale_row(const Sale& sale) {
  SaleRow row;
  row.sale = sale;
  if (sale.order_number) row.number = QString::number(*sale.order_number);
  row.display = sale.display_number.toLower();
  for (const std::optional<QString>& word : {sale.customer_name, sale.teller_name, sale.order_ref,
                                             std::optional<QString>(sale.payment_method)}) {
    if (word && !word->isEmpty()) row.words.append(word->toLower());
  }
  // A split is found by each of its legs.
  for (const QString& leg : sale.payment_legs) {
    // The payment method is already among the words, so a leg with the same code is not added
    // twice.
    if (!leg.isEmpty() && !row.words.contains(leg.toLower())) row.words.append(leg.toLower());
  }
  row.money = (sale.total_minor < 0 ? QStringLiteral("\u2212") : QString()) + group_amount(sale.total_minor);
  row.at_ms = parse_ms(sale.created_at);
  return row;
}

bool matches_search(const SaleRow& row, const SaleQuery& q) {
  if (q.lower.isEmpty()) return true;
  // A lone "#" leaves `number` empty, and every string contains the empty string; without the
  // first test it would match all rows.
  if (!q.number.isEmpty() && (row.number.contains(q.number) || row.display.contains(q.number))) return true;
  for (const QString& word : row.words) {
    if (word.contains(q.lower)) return true;
  }
  if (!q.phone.isEmpty() && !row.phone.isEmpty()) {
    if (row.phone.contains(q.phone)) return true;
    if (q.phone.startsWith(u'0') && q.phone.size() > 4 && row.phone.contains(QStringView(q.phone).mid(1))) return true;
  }
  // Only the start counts: "1,2" finds "1,234.56", while "234" does not.
  return row.money.startsWith(q.lower);
}

// Returns indices into `rows` and leaves the rows in place. Times of 10, none, 30 and 10 give the
// order 2, 0, 3, 1.
QList<int> newest_first(const QList<SaleRow>& rows) {
  QList<int> order(rows.size());
  for (int i = 0; i < rows.size(); ++i) order[i] = i;
  // One key per row: parsed rows before unparsed ones, then the later time first. Ties (and all
  // unparsed rows) keep their loaded order through the stable sort.
  std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
    const auto& x = rows[a].at_ms;
    const auto& y = rows[b].at_ms;
    if (x.has_value() != y.has_value()) return x.has_value();
    // Here both rows have a time or neither has, so testing x also covers reading y. Two rows
    // without a time give false both ways and count as equal. The comparison must stay strict, as
    // std::stable_sort requires.
    return x && *x > *y;
  });
  return order;
}

// `sorted` must come from newest_first() on the same `rows`, since its indices are used unchecked.
QList<int> kept(const QList<SaleRow>& rows, const QList<int>& sorted, OrdersFilter filter, const SaleQuery& query) {
  QList<int> out;
  out.reserve(sorted.size());
  for (int i : sorted) {
    if (filter_matches(filter, rows[i].sale) && matches_search(rows[i], query)) out.append(i);
  }
  return out;
}

QVariant SalesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const Shown& r = rows_[index.row()];
  switch (role) {
    case IdRole: return r.sale.id;
    // Hands out the summary part only; the payment legs stay inside the model.
    case SaleRole: return QVariant::fromValue(static_cast<const OrderSummaryView&>(r.sale));
    case Qt::DisplayRole:
    case NumberRole: return r.labels.number;
    case TitleRole: return r.labels.title;
    case StampRole: return r.labels.stamp;
    case TypeRole: return r.labels.type;
    case PaymentRole: return r.labels.payment;
    case StatusRole: return r.labels.status;
    // Tone, glyph and rail are derived from the sale on each call, as they need no translation,
    // while the texts come from the stored labels.
    case ToneRole: return order_status(r.sale).tone;
    case GlyphRole: return order_status(r.sale).glyph;
    case RailRole: return order_rail(r.sale);
    case TotalRole: return r.labels.money;
    case VoidedRole: return r.sale.status == u"voided";
    case QueuedRole: return r.sale.unsynced;
    case TotalMinorRole: return r.sale.total_minor;
    case PillRole: {
      const SaleStatus status = order_status(r.sale);
      return QVariantMap{{QStringLiteral("label"), r.labels.status},
                         {QStringLiteral("tone"), status.tone},
                         {QStringLiteral("glyph"), status.glyph}};
    }
    // An empty key selects nothing, even if a row's id were empty; row_of() keeps the same rule.
    case SelectedRole: return !selected_key_.isEmpty() && r.sale.id == selected_key_;
    default: return {};
  }
}

QHash<int, QByteArray> SalesModel::roleNames() const {
  return {{IdRole, "saleId"},       {SaleRole, "sale"},          {NumberRole, "number"},      {TitleRole, "title"},
          {StampRole, "stamp"},     {TypeRole, "typeLabel"},     {PaymentRole, "paymentLabel"},
          {StatusRole, "statusLabel"}, {ToneRole, "statusTone"}, {GlyphRole, "statusGlyph"}, {RailRole, "rail"},
          {TotalRole, "totalText"}, {VoidedRole, "voided"},      {QueuedRole, "queued"},
          {TotalMinorRole, "totalMinor"}, {PillRole, "status"},  {SelectedRole, "selected"}};
}

int SalesModel::row_of(const QString& id) const {
  if (id.isEmpty()) return -1;
  for (int i = 0; i < rows_.size(); ++i) {
    if (rows_[i].sale.id == id) return i;
  }
  return -1;
}

void SalesModel::set_selected_key(const QString& key) {
  if (key == selected_key_) return;
  // The old row has to be found before the key is overwritten, and the signals follow the change
  // so that views asking again get the new answer. A key with no row is still stored: a row that
  // arrives later with that id reads as selected.
  const int was = row_of(selected_key_);
  selected_key_ = key;
  const int now = row_of(key);
  if (was >= 0) emit dataChanged(index(was), index(was), {SelectedRole});
  if (now >= 0) emit dataChanged(index(now), index(now), {SelectedRole});
  emit selectedKeyChanged();
}

namespace {

template <class T>
std::optional<T> answer_of(const core_bridge::Reply<T>& reply) {
  // A failed reply becomes an empty optional, so each caller picks its own fallback with
  // value_or().
  if (reply.ok()) return reply.value();
  return std::nullopt;
}

}  // namespace

SaleLabels read_sale_labels(const core_bridge::CoreHandle& core, const Sale& sale,
                            const std::optional<QString>& currency) {
  namespace api = core_bridge::api;
  const Translate tr = [](const QString& key) { return Texts::instance()->tr(key); };
  SaleLabels l;
  l.number = sale_number(sale, tr);
  l.title = sale_title(sale, tr);
  // When the core fails, the time falls back to the raw stamp and the payment to its code, but the
  // total to an empty text.
  l.stamp = answer_of(api::format_stamp(core, sale.created_at)).value_or(sale.created_at);
  l.type = order_type_label(sale.order_type, tr);
  l.payment = sale_payment_label(core, sale);
  l.status = tr(order_status(sale).label_key);
  if (currency) l.money = answer_of(api::format_money(core, sale.total_minor, *currency, false)).value_or(QString());
  return l;
}

QString sale_payment_label(const core_bridge::CoreHandle& core, const Sale& sale) {
  namespace api = core_bridge::api;
  const auto label = [&](const QString& code) { return answer_of(api::payment_method_label(core, code)).value_or(code); };
  if (sale.payment_legs.size() < 2) return label(sale.payment_method);
  QStringList labels;
  for (const QString& leg : sale.payment_legs) {
    const QString text = label(leg);
    // Compares the worded labels, not the codes, so two codes with the same wording also appear
    // once.
    if (!labels.contains(text)) labels.append(text);
  }
  return labels.join(QStringLiteral(" + "));
}

std::optional<QString> session_currency(const core_bridge::CoreHandle& core) {
  const auto session = answer_of(core_bridge::api::current_session(core));
  // Two levels are tested: the outer optional is empty when the call failed, the inner one when
  // there is no session.
  if (session && *session) return (*session)->currency_code;
  return std::nullopt;
}

void OrderRows::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  relabel();
}

void OrderRows::set_orders(const QVariantList& orders) {
  orders_ = orders;
  emit ordersChanged();
  relabel();
}

// Rebuilds every label from orders_ and replaces the shown rows. Without orders, shared state or a
// valid core, `next` stays empty and apply() clears the list.
void OrderRows::relabel() {
  QList<Shown> next;
  // No orders need no labels (nor the session's currency).
  if (!orders_.isEmpty() && shared_ && shared_->core().valid()) {
    const core_bridge::CoreHandle core = shared_->core();
    const std::optional<QString> currency = session_currency(core);
    next.reserve(orders_.size());
    for (const QVariant& v : orders_) {
      Sale sale;
      if (v.canConvert<core_bridge::OrderRowView>()) {
        sale = sale_of(v.value<core_bridge::OrderRowView>());
      } else if (v.canConvert<core_bridge::OrderSummaryView>()) {
        static_cast<core_bridge::OrderSummaryView&>(sale) = v.value<core_bridge::OrderSummaryView>();
      } else {
        // An entry of neither record type is left out, so the model can have fewer rows than
        // orders_.
        continue;
      }
      // Without a session currency an engaged optional is still passed, so read_sale_labels() asks
      // the core for the total instead of skipping it.
      next.append({sale, read_sale_labels(core, sale, currency ? currency : std::optional<QString>(QString()))});
    }
  }
  apply(next);
}

void SalesModel::apply(const QList<Shown>& next) {
  apply_keyed(rows_, next, [](const Shown& r) { return r.sale.id; });
  QString widest;
  for (const Shown& r : rows_) {
    // Measures characters, not pixels. Among equally long stamps the first one stays, and the
    // signal is sent only when the chosen text differs.
    if (r.labels.stamp.size() > widest.size()) widest = r.labels.stamp;
  }
  if (widest == widest_stamp_) return;
  widest_stamp_ = widest;
  emit widestStampChanged();
}

}  // namespace velto::ui::history
