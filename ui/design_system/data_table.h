// The data table's logic: its columns (`VeltoColumn`), which columns fit a grid of a given width,
// where each cell stands, which columns a phone row shows in which place, and the set of expanded
// rows. `VeltoDataTable` (QML) only lays these out over a QAbstractItemModel.
//
// A column names model roles (text, status, amount) or a cell component; never a per-cell function.
//
//   VeltoColumn { label: "Table"; textRole: "table"; emphasis: true; phoneRole: "title" }
//   VeltoColumn { label: "Total"; amountRole: "total"; currency: "EGP"; align: "end"; width: 120 }
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace velto::ui {

enum class PhoneRole { automatic, title, meta, value, status, hidden };
std::optional<PhoneRole> phone_role_from_name(const QString& name);  // "auto", "title", ...

// What the layout rules read of a column.
struct ColumnSpec {
  double width = -1;  // fixed width; below 0 when the column flexes
  double min_width = -1;  // a flexing column's least width; below 0: none
  int flex = 1;
  int drop_order = 0;
  bool has_text = false;
  bool has_status = false;
  bool has_amount = false;
  bool end_aligned = false;
  PhoneRole phone_role = PhoneRole::automatic;
};

// The fixed chrome of a grid line: 20 + 20 of padding, the trailing slot (12 + 44) and the chevron
// slot (12 + 20).
double grid_chrome(bool trailing, bool chevron);

// The columns (indices, in order) a grid of `table_width` shows: while the widths (for a flexing
// column 88, or its least width when larger) and 16-wide gaps need more than the width less the chrome, the column with the largest
// drop order of at least 1 goes (the rightmost among equals). One column always stays, and columns
// of drop order 0 stay even when the grid overflows.
std::vector<int> fit_columns(const std::vector<ColumnSpec>& columns, double table_width, bool trailing, bool chevron);

// Each kept column's cell on a left-to-right grid line of `table_width`. The flexing columns share
// what the fixed ones leave by their flex, but none gets less than its least width: a column whose
// share falls short takes its least width and the others share the rest.
struct GridCell {
  double x;
  double width;
};
std::vector<GridCell> grid_cells(const std::vector<ColumnSpec>& columns, const std::vector<int>& kept,
                                 double table_width, bool trailing, bool chevron);

// Which columns a phone row takes its title, status, value and meta texts from (-1: none).
struct PhoneRoles {
  int title = -1;
  int status = -1;
  int value = -1;
  std::vector<int> meta;
};
PhoneRoles pick_phone_roles(const std::vector<ColumnSpec>& columns);

// A figure's text: in a left-to-right isolate when `numeric`, unless it holds an Arabic letter
// (U+0600..U+06FF).
QString figure_text(const QString& text, bool numeric);

// The width factor of skeleton row i: 0.45 + ((37 i) mod 40) / 100.
double skeleton_width_factor(int i);

class VeltoColumn : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The column's header text as shown (the caller translates it); "" leaves the header blank.
  Q_PROPERTY(QString label MEMBER label NOTIFY changed)
  // The model role whose value the cell shows as text; "" when the column shows no text.
  Q_PROPERTY(QString textRole MEMBER text_role NOTIFY changed)
  // The model role holding a {label, tone} status the cell shows as a pill; "" for none.
  Q_PROPERTY(QString statusRole MEMBER status_role NOTIFY changed)
  // The model role holding an amount in minor units, shown as money; "" for none.
  Q_PROPERTY(QString amountRole MEMBER amount_role NOTIFY changed)
  // The ISO currency code the amount is shown in ("EGP"); "" shows a bare figure.
  Q_PROPERTY(QString currency MEMBER currency NOTIFY changed)
  // A component drawing the cell itself, ahead of every role; null when the roles say it.
  Q_PROPERTY(QQmlComponent* cell MEMBER cell NOTIFY changed)
  // The column's share of the width left over, when it has no fixed width; 1 unless set.
  Q_PROPERTY(int flex MEMBER flex NOTIFY changed)
  Q_PROPERTY(double width MEMBER width NOTIFY changed)  // below 0: flexes
  // A flexing column's least width (below 0: none): a name measured whole stays whole while the
  // columns that may go make room for it.
  Q_PROPERTY(double minWidth MEMBER min_width NOTIFY changed)
  Q_PROPERTY(QString align MEMBER align NOTIFY changed)  // start, end
  // True when the text is a figure: set in mono and kept left-to-right in Arabic.
  Q_PROPERTY(bool numeric MEMBER numeric NOTIFY changed)
  // True when the text is the row's lead (title weight) rather than body text.
  Q_PROPERTY(bool emphasis MEMBER emphasis NOTIFY changed)
  // True when the text is secondary, drawn in the secondary text colour.
  Q_PROPERTY(bool muted MEMBER muted NOTIFY changed)
  // Which column goes first when the grid is too narrow: the largest first; 0 never goes.
  Q_PROPERTY(int dropOrder MEMBER drop_order NOTIFY changed)
  Q_PROPERTY(QString phoneRole MEMBER phone_role NOTIFY changed)  // auto, title, meta, value, status, hidden
  // The role a phone row reads in place of `textRole`: a figure that the grid's header names
  // ("Orders" over "3") says its noun itself on a phone, where no header stands ("3 orders").
  Q_PROPERTY(QString phoneTextRole MEMBER phone_text_role NOTIFY changed)
  // What a grid cell shows, by the first rule that applies: cell, status, amount, text.
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
 public:
  using QObject::QObject;
  ColumnSpec spec() const;
  QString kind() const;

  QString label, text_role, status_role, amount_role, currency, phone_text_role;
  QPointer<QQmlComponent> cell;
  int flex = 1;
  double width = -1;
  double min_width = -1;
  QString align = QStringLiteral("start");
  bool numeric = false, emphasis = false, muted = false;
  int drop_order = 0;
  QString phone_role = QStringLiteral("auto");

 signals:
  void changed();
};

// The table's layout state for QML: the fitted columns and their cells for the current width, the
// phone roles, and the set of expanded row keys (kept for the table's life, never pruned).
class VeltoTableLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The table's columns in the order they stand, as declared in QML.
  Q_PROPERTY(QQmlListProperty<velto::ui::VeltoColumn> columns READ columns NOTIFY columnsChanged)
  // The table's width in px that the columns are fitted to; 0 until laid out.
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
  // True when the grid keeps a 44-wide trailing slot (a row action) at each line's end.
  Q_PROPERTY(bool trailing READ trailing WRITE setTrailing NOTIFY layoutChanged)
  // True when the grid keeps a chevron slot: tappable or expandable rows.
  Q_PROPERTY(bool chevron READ chevron WRITE setChevron NOTIFY layoutChanged)
  Q_PROPERTY(QVariantList fitted READ fitted NOTIFY layoutChanged)  // [{column, x, width}]
  // The column a phone row takes its title from; null when none qualifies.
  Q_PROPERTY(QObject* titleColumn READ titleColumn NOTIFY columnsChanged)
  // The column a phone row takes its status pill from; null when none has a status.
  Q_PROPERTY(QObject* statusColumn READ statusColumn NOTIFY columnsChanged)
  // The column a phone row shows at its end (an amount or a figure); null when none.
  Q_PROPERTY(QObject* valueColumn READ valueColumn NOTIFY columnsChanged)
  // The columns a phone row joins into its subtitle, in order; empty when none.
  Q_PROPERTY(QVariantList metaColumns READ metaColumns NOTIFY columnsChanged)
  // Counts each expand or collapse, so bindings on isExpanded() re-read; 0 at first.
  Q_PROPERTY(int expandedRevision READ expandedRevision NOTIFY expandedChanged)
  // The rows of the table's model (an item model; anything else counts none). A model that tells
  // when its count changed (the keyed lists) is counted once its change is whole: counted at each
  // removal and insertion, a change that takes every row out before putting the new ones in showed
  // the table empty in between, its list let go of the model and took it again (a search that
  // narrowed and widened the rows left more script objects reachable each time).
  Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
  // The model's rows counted now; 0 with no item model.
  Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)
  Q_CLASSINFO("DefaultProperty", "columns")
 public:
  using QObject::QObject;

  QQmlListProperty<VeltoColumn> columns();
  double width() const { return width_; }
  void setWidth(double w);
  bool trailing() const { return trailing_; }
  void setTrailing(bool t);
  bool chevron() const { return chevron_; }
  void setChevron(bool c);
  QVariantList fitted() const { return fitted_; }
  QObject* titleColumn() const;
  QObject* statusColumn() const;
  QObject* valueColumn() const;
  QVariantList metaColumns() const;
  int expandedRevision() const { return revision_; }
  QVariant model() const { return model_value_; }
  void setModel(const QVariant& model);
  int rowCount() const { return row_count_; }

  Q_INVOKABLE bool isExpanded(const QVariant& key) const;
  // Flips the key's state and answers the new one.
  Q_INVOKABLE bool toggle(const QVariant& key);
  // The row's subtitle on a phone: the non-empty meta texts joined with " · ".
  Q_INVOKABLE QString phoneSubtitle(const QVariantList& texts) const;
  Q_INVOKABLE QString figure(const QString& text, bool numeric) const { return figure_text(text, numeric); }
  Q_INVOKABLE double skeletonFactor(int i) const { return skeleton_width_factor(i); }

 signals:
  void columnsChanged();
  void widthChanged();
  void layoutChanged();
  void expandedChanged();
  void modelChanged();
  void rowCountChanged();

 private Q_SLOTS:
  void recount();

 private:
  static void append(QQmlListProperty<VeltoColumn>* list, VeltoColumn* c);
  static qsizetype count(QQmlListProperty<VeltoColumn>* list);
  static VeltoColumn* at(QQmlListProperty<VeltoColumn>* list, qsizetype i);
  static void clear(QQmlListProperty<VeltoColumn>* list);
  void columns_changed();
  void relayout();
  std::vector<ColumnSpec> specs() const;
  static QString key_text(const QVariant& key);

  QList<QPointer<VeltoColumn>> columns_;
  double width_ = 0;
  bool trailing_ = false;
  bool chevron_ = false;
  QVariantList fitted_;
  PhoneRoles roles_;
  QHash<QString, bool> expanded_;
  int revision_ = 0;
  QVariant model_value_;
  QPointer<QAbstractItemModel> model_;
  int row_count_ = 0;
};

}  // namespace velto::ui
