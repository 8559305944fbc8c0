#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "checkout/receipt_paper.h"
#include "chit_printing.h"
#include "core_bridge/gen/records.h"
#include "frame/providers.h"

namespace velto::ui::checkout {

class ReceiptPaperNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core: receipt time, footer, stub flags); set by the host.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // The receipt shown (a receiptView); undefined draws no rows.
  Q_PROPERTY(QVariant receipt READ receipt WRITE set_receipt NOTIFY changed)
  // The branch name printed at the head; "" leaves it out.
  Q_PROPERTY(QString branchName READ branch_name WRITE set_branch_name NOTIFY changed)
  // The currency code the money rows are formatted in ("EGP"), always as on paper.
  Q_PROPERTY(QString currency READ currency WRITE set_currency NOTIFY changed)
  // The local file of the organisation's logo; "" when there is none.
  Q_PROPERTY(QString logoPath READ logo_path WRITE set_logo_path NOTIFY changed)
  // {kind, label, amount, bold, muted, size, weight, centred, voided}
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The logo, every visible pixel in ink, as an image address ("" when it cannot be read).
  Q_PROPERTY(QString logoSilhouette READ logo_silhouette NOTIFY changed)
  // The get-the-app QR symbol's 29 rows, "#" dark and "." light; fixed.
  Q_PROPERTY(QStringList qrRows READ qr_rows CONSTANT)
  // The fixed link printed under the QR symbol.
  Q_PROPERTY(QString link READ link CONSTANT)
 public:
  explicit ReceiptPaperNotifier(QObject* parent = nullptr) : QObject(parent) {}
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QVariant receipt() const { return receipt_ ? QVariant::fromValue(*receipt_) : QVariant(); }
  void set_receipt(const QVariant& receipt);
  const QString& branch_name() const { return branch_name_; }
  void set_branch_name(const QString& name);
  const QString& currency() const { return currency_; }
  void set_currency(const QString& currency);
  const QString& logo_path() const { return logo_path_; }
  void set_logo_path(const QString& path);
  QVariantList rows() const;
  QString logo_silhouette() const;
  static QStringList qr_rows();
  static QString link() { return get_app_link(); }

 signals:
  void changed();

 private:
  QPointer<frame::SharedState> shared_;
  std::optional<core_bridge::ReceiptView> receipt_;
  QString branch_name_, currency_, logo_path_;
};

}  // namespace velto::ui::checkout
