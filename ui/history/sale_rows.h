// The order history's rows: the labels of a sale (its state, status pill, rail, number, title and
// order-type word), the search keys worked out once per row, the filter and search test, the
// newest-first order, and the list model the orders table binds to.
//
// Ordering: rows sort once per read on a key per row (the parsed `createdAt`, milliseconds since
// the epoch), newest first; rows with the same time keep their loaded order, and rows whose time
// does not parse go after all the others, in loaded order. A keystroke only filters the sorted
// rows again; it never sorts, formats or calls the core.
//
// | search "q" (trimmed)  | a row matches when                                               |
// |-----------------------|------------------------------------------------------------------|
// | ""                    | always                                                           |
// | "#12" or "12"         | the order number or the display number (lower) contains "12"     |
// | any                   | customer, teller, reference or payment code (lower) contains it  |
// | any                   | the total as "1,234.56" (U+2212 when negative) starts with it    |
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::history {

// A sale as the order lists hold it: the published row and, for a sale paid in two or more legs,
// the methods of its legs in the sale's order (empty otherwise).
struct Sale : core_bridge::OrderSummaryView {
  QList<QString> payment_legs;
  bool operator==(const Sale&) const = default;
};
Sale sale_of(const core_bridge::OrderRowView& row);
QList<Sale> sales_of(const QList<core_bridge::OrderRowView>& rows);
QList<core_bridge::OrderSummaryView> summaries_of(const QList<Sale>& sales);

enum class OrdersScope { ThisTill = 0, All = 1 };
enum class OrdersFilter { All = 0, DineIn, Takeaway, Online, Voided };

bool filter_matches(OrdersFilter filter, const core_bridge::OrderSummaryView& sale);

enum class SaleState { Voided, Failed, Queued };
// Voided, else failed, else queued (its create command still waits in the outbox), else none.
std::optional<SaleState> sale_state(const core_bridge::OrderSummaryView& sale);
QString sale_state_hint_key(SaleState state);

// The status pill of a sale: its text key, its tone and its glyph ("" when none).
struct SaleStatus {
  QString label_key;
  QString tone;
  QString glyph;
  bool operator==(const SaleStatus&) const = default;
};
SaleStatus order_status(const core_bridge::OrderSummaryView& sale);
// The status tone, or "" for a paid sale (no rail).
QString order_rail(const core_bridge::OrderSummaryView& sale);

using Translate = std::function<QString(const QString& key)>;
// The display number, else the order number, else none.
std::optional<QString> sale_number_text(const core_bridge::OrderSummaryView& sale);
// "#" and the number text, else the text of "history.order".
QString sale_number(const core_bridge::OrderSummaryView& sale, const Translate& tr);
// "history.sale", and with a number " " + "#n" in a left-to-right isolate.
QString sale_title(const core_bridge::OrderSummaryView& sale, const Translate& tr);
// "dine_in", "delivery", "takeaway" as their texts; any other word unchanged.
QString order_type_label(const QString& word, const Translate& tr);

// The search as typed, worked out once per keystroke.
struct SaleQuery {
  QString lower;   // trimmed, lower case
  QString number;  // `lower` without one leading "#"
  // A typed phone: its digits (Arabic-Indic ones as ASCII) without a leading "00", when there are
  // at least 4 and they are at least half of what was typed (blanks aside); else "".
  QString phone;
  static SaleQuery of(const QString& typed);
};

// A sale with its search keys and its sort key, computed once when the row arrives.
struct SaleRow {
  Sale sale;
  QString number;     // the order number as decimal, "" when none
  QString display;    // the display number, lower case
  QStringList words;  // customer, teller, reference and payment code, lower case (absent ones left out)
  QString money;      // the total as "1,234.56"
  std::optional<qint64> at_ms;
  QString phone;      // the customer's phone in its canonical form ("201001234567"), "" when none
};
SaleRow sale_row(const Sale& sale);
// A sale is found by its number or display number, a word (customer, teller, reference,
// payment), the start of its total, or its customer's phone: a typed phone's digits stand in it
// as typed, or without one leading "0" (a national "0100 123 4567" in "201001234567").
bool matches_search(const SaleRow& row, const SaleQuery& query);

// The rows' indices newest first (see above): a strict weak order on one key per row, stable.
QList<int> newest_first(const QList<SaleRow>& rows);
// The sorted indices kept by the filter and the search, in sorted order.
QList<int> kept(const QList<SaleRow>& rows, const QList<int>& sorted, OrdersFilter filter, const SaleQuery& query);

// What the table shows of a row, worked out once per row and again on a change of language.
struct SaleLabels {
  QString number;
  QString title;
  QString stamp;
  QString type;
  QString payment;
  QString status;
  QString money;
};

// The rows the table shows: saleId, sale, number, title, stamp, typeLabel, paymentLabel, statusLabel,
// statusTone, statusGlyph, rail, totalText, voided, queued, totalMinor, status (the pill: label,
// tone, glyph) and selected (the row of `selectedKey`). Changed by rows: a filter change removes
// and inserts the rows that leave and come; a read keeps the rows it still has.
class SalesModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
  // The id of the row drawn as selected, "" for none.
  Q_PROPERTY(QString selectedKey READ selected_key WRITE set_selected_key NOTIFY selectedKeyChanged)
  // The rows' time label of most characters ("" with no rows): the time column is as wide as it
  // needs (a stamp of another day holds its date) or not shown, never cut.
  Q_PROPERTY(QString widestStamp READ widest_stamp NOTIFY widestStampChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, SaleRole, NumberRole, TitleRole, StampRole, TypeRole, PaymentRole,
              StatusRole, ToneRole, GlyphRole, RailRole, TotalRole, VoidedRole, QueuedRole, TotalMinorRole,
              PillRole, SelectedRole };
  struct Shown {
    Sale sale;
    SaleLabels labels;
    bool operator==(const Shown& o) const { return sale == o.sale && labels.status == o.labels.status &&
                                                   labels.stamp == o.labels.stamp && labels.money == o.labels.money &&
                                                   labels.type == o.labels.type && labels.payment == o.labels.payment &&
                                                   labels.title == o.labels.title; }
  };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<Shown>& rows() const { return rows_; }
  // The rows become `next`, row by row by id (the kit's keyed rows).
  void apply(const QList<Shown>& next);
  QString selected_key() const { return selected_key_; }
  void set_selected_key(const QString& key);
  QString widest_stamp() const { return widest_stamp_; }

 signals:
  void selectedKeyChanged();
  void widestStampChanged();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  int row_of(const QString& id) const;

  QList<Shown> rows_;
  QString selected_key_;
  QString widest_stamp_;
};

// The labels of a sale as the core words them (its time, its payment method, its total in
// `currency`; without a currency the total stays ""), the rest from the catalog.
SaleLabels read_sale_labels(const core_bridge::CoreHandle& core, const Sale& sale,
                            const std::optional<QString>& currency);
// The sale's payment as the core words it: each leg of a split, in the sale's order, each label
// once, joined by " + " ("Cash + Card"); else its one method.
QString sale_payment_label(const core_bridge::CoreHandle& core, const Sale& sale);
// The session's currency code, or none when nobody is signed in.
std::optional<QString> session_currency(const core_bridge::CoreHandle& core);

}  // namespace velto::ui::history
