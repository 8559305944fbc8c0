// The receipt as the screen shows it: a sale's ReceiptView laid out as the rows of a printed slip,
// in the printed receipt's order of blocks (head, branch, order box, delivery details, lines, money,
// payments, foot, stub). `receipt_rows` is the pure layout; `ReceiptPaperNotifier` feeds it the catalog,
// the money format (always in "en", as on paper), the core's receipt time and footer and the device
// settings' stub flags; `ReceiptPreview` prints the receipt through the checkout's one receipt path.
//
// A plain line shows its price breakdown (base price, each priced modifier, qty x unit) only when
// the total divides by the quantity and the base price is not negative and some modifier is priced;
// otherwise "qty× name" with the line's total and no modifier prices.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "chit_printing.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"

namespace velto::ui::checkout {

// One row of the paper.
struct PaperRow {
  enum class Kind { text, money, rule, order_box, logo, stub, get_app };
  Kind kind = Kind::text;
  QString label, amount;  // money rows: the label and the amount ("" for none)
  bool bold = false, muted = false;
  int size = 14, weight = 400;
  bool centred = false;
  bool voided = false;  // the dark red of a voided receipt's head
  bool operator==(const PaperRow&) const = default;
};

struct PaperInputs {
  std::function<QString(const QString& key)> tr;
  std::function<QString(qint64 minor, bool signed_)> money;  // the paper's currency, in "en"; "+" when signed_
  std::function<QString(const QString& stamp)> time;
  QString branch_name;
  QString footer;
  bool has_logo = false, stub = false, get_app = false;
};

QList<PaperRow> receipt_rows(const core_bridge::ReceiptView& receipt, const PaperInputs& in);
// "#ref", else "#number", else the local id's part before its first "-", in capitals.
QString paper_order_number(const core_bridge::ReceiptView& receipt);
// The rate as a percentage: 0.14 -> "14", 0.125 -> "12.5".
QString vat_percent(double rate);
// A size label that says one size, in any case, with spaces around it.
bool one_size(const QString& label);

// The logo at `path` scaled to at most `height` high, each pixel in `ink` keeping its alpha; a null
// image when the file cannot be read.
QImage silhouette_of(const QString& path, int height, QColor ink);

// The fixed link under the get-the-app QR symbol, and the symbol's 29 rows ("#" dark, "." light),
// read from the printed receipt's own pattern file.
QString get_app_link();

// The receipt sheet's printing: one print at a time, its result as a toast. A print still running
// when the sheet goes finishes and shows its toast, changing nothing else.
class ReceiptPreview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ready scope")
  // True while a receipt print runs; a second print waits for it to end.
  Q_PROPERTY(bool printing READ printing NOTIFY changed)
  // The organisation logo's local file from the core, read once; "" when none.
  Q_PROPERTY(QString logoPath READ logo_path CONSTANT)
  // The device's branch name from the core, read once; "" when none is set.
  Q_PROPERTY(QString branchName READ branch_name CONSTANT)
  // The session's currency code ("EGP"), read once; "" without a session.
  Q_PROPERTY(QString currency READ currency CONSTANT)
 public:
  ReceiptPreview(core_bridge::CoreHandle core, std::shared_ptr<ReceiptPrinter> printer, frame::TimerSource* timers,
                 QObject* parent = nullptr);
  ~ReceiptPreview() override;
  // A receiptView; nothing while a print runs.
  Q_INVOKABLE void print(const QVariant& receipt);
  // `say` false: the caller words the result itself (no toast here).
  QFuture<PrintState> print_receipt(const core_bridge::ReceiptView& receipt, bool say = true);
  bool printing() const { return printing_; }
  const QString& logo_path() const { return logo_path_; }
  const QString& branch_name() const { return branch_name_; }
  const QString& currency() const { return currency_; }

 signals:
  void changed();

 private:
  core_bridge::CoreHandle core_;
  std::shared_ptr<ReceiptPrinter> printer_;
  frame::TimerSource* timers_;
  bool printing_ = false;
  QString logo_path_, branch_name_, currency_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The toast of a receipt print's result.
void say_receipt_print(PrintState state);

}  // namespace velto::ui::checkout
