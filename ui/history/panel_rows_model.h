// The rows of one part of the panel, keyed by `PanelRow::key`: key, title, subtitle, amount, tone,
// emphasised, muted, struck, indented.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "checkout/loyalty_award.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"
#include "history/act_forms.h"
#include "history/manager_prompt.h"
#include "history/sale_rows.h"

namespace velto::ui::history {

// One row of the panel: a line, a total or a refund.
struct PanelRow {
  QString key;
  QString title;
  QString subtitle;
  qint64 amount = 0;
  bool priced = true;  // false: the row shows no amount (a combo's pick without a supplement)
  QString tone;
  bool emphasised = false;
  bool muted = false;
  bool struck = false;
  bool indented = false;
  bool operator==(const PanelRow&) const = default;
};

class PanelRowsModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its panel")
 public:
  enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, AmountRole, ToneRole, EmphasisedRole, MutedRole,
              StruckRole, IndentedRole };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<PanelRow>& rows() const { return rows_; }
  void apply(const QList<PanelRow>& next);

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<PanelRow> rows_;
};

}  // namespace velto::ui::history
