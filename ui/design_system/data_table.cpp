/*
 * Lays out a table's columns for a given width and chooses which columns fill the parts of a phone
 * row. The free functions work on plain ColumnSpec values: fit_columns picks the columns that
 * stay, and grid_cells then gives those their x and width. VeltoTableLayout feeds them from its
 * QML columns and publishes the result, running them again when a column, the width, or the
 * trailing or chevron flag changes. Cells and roles refer to columns by index, so the specs must
 * stay in step with the column list. The same object follows the model's row count and remembers
 * which keys are expanded.
 */
#include "design_system/data_table.h"

#include <algorithm>
#include <numeric>

#include "design_system/format.h"

namespace velto::ui {

namespace {
constexpr double kGap = 16;
// The width a flexing column is assumed to need while columns are being chosen, unless its
// min_width is larger. grid_cells does not enforce it, so a column with a small flex may end up
// narrower.
constexpr double kDefaultNeed = 88;
}  // namespace

std::optional<PhoneRole> phone_role_from_name(const QString& name) {
  if (name == u"auto") return PhoneRole::automatic;
  if (name == u"title") return PhoneRole::title;
  if (name == u"meta") return PhoneRole::meta;
  if (name == u"value") return PhoneRole::value;
  if (name == u"status") return PhoneRole::status;
  if (name == u"hidden") return PhoneRole::hidden;
  return std::nullopt;
}

// Width that no column may use. Cells start at x = 20, half of the fixed 40; with both extras the
// total is 128.
double grid_chrome(bool trailing, bool chevron) { return 40 + (trailing ? 56 : 0) + (chevron ? 32 : 0); }

// Drops one column at a time until the rest fit, and returns the indexes left in their original
// order. With a width of 400 and no extras, 360 is available: columns of 120, flexing (88) and 140
// need 380 with two gaps, so one must go. The last column left is never dropped.
std::vector<int> fit_columns(const std::vector<ColumnSpec>& columns, double table_width, bool trailing, bool chevron) {
  std::vector<int> kept(columns.size());
  std::iota(kept.begin(), kept.end(), 0);
  const double available = table_width - grid_chrome(trailing, chevron);
  while (kept.size() > 1) {
    double need = kGap * double(kept.size() - 1);
    for (int i : kept) need += columns[i].width >= 0 ? columns[i].width : std::max(kDefaultNeed, columns[i].min_width);
    if (need <= available) break;
    int drop = -1;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const int order = columns[kept[k]].drop_order;
      // The highest drop_order goes first, and `>=` makes the rightmost win a tie. An order below
      // 1 means the column is never dropped.
      if (order >= 1 && (drop < 0 || order >= columns[kept[drop]].drop_order)) drop = int(k);
    }
    if (drop < 0) break;  // nothing may go: the grid overflows
    kept.erase(kept.begin() + drop);
  }
  return kept;
}

// Takes the indexes from fit_columns and returns one cell for each, in the same order. With a
// width of 400, no extras and two columns of flex 1, the free width is 344; if the first has a
// min_width of 250, its share of 172 is too small, so it gets 250 at x = 20 and the second gets 94
// at x = 286.
std::vector<GridCell> grid_cells(const std::vector<ColumnSpec>& columns, const std::vector<int>& kept,
                                 double table_width, bool trailing, bool chevron) {
  // The max keeps the unsigned subtraction from wrapping when no column is kept.
  double fixed = kGap * double(std::max<std::size_t>(kept.size(), 1) - 1);
  for (int i : kept) {
    if (columns[i].width >= 0) fixed += columns[i].width;
  }
  double free = std::max(0.0, table_width - grid_chrome(trailing, chevron) - fixed);
  // A flexing column whose share is below its least width is held at it, and the others share
  // what is left, until every share stands.
  std::vector<double> held(kept.size(), -1);
  for (bool changed = true; changed;) {
    changed = false;
    int flex = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const ColumnSpec& c = columns[kept[k]];
      if (c.width < 0 && held[k] < 0) flex += std::max(0, c.flex);
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const ColumnSpec& c = columns[kept[k]];
      if (c.width >= 0 || held[k] >= 0 || c.min_width <= 0) continue;
      const double share = flex > 0 ? free * std::max(0, c.flex) / flex : 0;
      if (share < c.min_width) {
        held[k] = c.min_width;
        free = std::max(0.0, free - c.min_width);
        changed = true;
        // Holding a column changes both the free width and the flex sum, so the shares are worked
        // out afresh. Each such pass holds one more column, so the loop ends.
        break;
      }
    }
  }
  // Summed again without the held columns, so that the remaining shares add up to the free width.
  int flex = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const ColumnSpec& c = columns[kept[k]];
    if (c.width < 0 && held[k] < 0) flex += std::max(0, c.flex);
  }
  std::vector<GridCell> cells;
  double x = 20;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const ColumnSpec& c = columns[kept[k]];
    if (k > 0) x += kGap;
    const double w = c.width >= 0 ? c.width
                     : held[k] >= 0 ? held[k]
                     : (flex > 0 ? free * std::max(0, c.flex) / flex : 0);
    cells.push_back({x, w});
    x += w;
  }
  return cells;
}

// An explicit role wins over an automatic choice. Title and status search from the left, value
// from the right; -1 means that no column fits.
PhoneRoles pick_phone_roles(const std::vector<ColumnSpec>& columns) {
  PhoneRoles r;
  const int n = int(columns.size());
  const auto first = [&](auto pred) {
    for (int i = 0; i < n; ++i)
      if (pred(columns[i])) return i;
    return -1;
  };
  r.title = first([](const ColumnSpec& c) { return c.phone_role == PhoneRole::title; });
  if (r.title < 0) r.title = first([](const ColumnSpec& c) { return c.phone_role == PhoneRole::automatic && c.has_text; });
  r.status = first([](const ColumnSpec& c) { return c.phone_role == PhoneRole::status; });
  if (r.status < 0) r.status = first([](const ColumnSpec& c) { return c.phone_role == PhoneRole::automatic && c.has_status; });
  for (int i = n - 1; i >= 0 && r.value < 0; --i) {
    if (columns[i].phone_role == PhoneRole::value) r.value = i;
  }
  for (int i = n - 1; i >= 0 && r.value < 0; --i) {
    const ColumnSpec& c = columns[i];
    if (c.phone_role == PhoneRole::automatic && i != r.title && c.end_aligned && (c.has_text || c.has_amount)) r.value = i;
  }
  for (int i = 0; i < n; ++i) {
    const ColumnSpec& c = columns[i];
    if (i == r.title || i == r.value || i == r.status || !c.has_text) continue;
    // An automatic column joins the meta texts only with a drop_order up to 2, which includes
    // those that fit_columns never drops.
    if (c.phone_role == PhoneRole::meta || (c.phone_role == PhoneRole::automatic && c.drop_order <= 2)) r.meta.push_back(i);
  }
  return r;
}

QString figure_text(const QString& text, bool numeric) {
  if (!numeric) return text;
  // A text holding any character of the Arabic block is returned unchanged; other figures go
  // through ltr.
  for (const QChar c : text) {
    if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return text;
  }
  return ltr(text);
}

// Varies the widths without randomness, so row i looks the same on each call: 0.45, 0.82, 0.79,
// 0.76 for i = 0 to 3. For i >= 0 the result stays within 0.45 and 0.84.
double skeleton_width_factor(int i) { return 0.45 + ((37 * i) % 40) / 100.0; }

ColumnSpec VeltoColumn::spec() const {
  ColumnSpec s;
  s.width = width;
  s.min_width = min_width;
  s.flex = flex;
  s.drop_order = drop_order;
  s.has_text = !text_role.isEmpty();
  s.has_status = !status_role.isEmpty();
  s.has_amount = !amount_role.isEmpty();
  s.end_aligned = align == u"end";
  // An unknown role name counts as automatic.
  s.phone_role = phone_role_from_name(phone_role).value_or(PhoneRole::automatic);
  return s;
}

// The first match wins: a custom cell hides the status role, and a status role hides the amount
// role.
QString VeltoColumn::kind() const {
  if (cell) return QStringLiteral("cell");
  if (!status_role.isEmpty()) return QStringLiteral("status");
  if (!amount_role.isEmpty()) return QStringLiteral("amount");
  return QStringLiteral("text");
}

QQmlListProperty<VeltoColumn> VeltoTableLayout::columns() {
  return {this, nullptr, &VeltoTableLayout::append, &VeltoTableLayout::count, &VeltoTableLayout::at,
          &VeltoTableLayout::clear};
}

void VeltoTableLayout::append(QQmlListProperty<VeltoColumn>* list, VeltoColumn* c) {
  auto* self = static_cast<VeltoTableLayout*>(list->object);
  self->columns_.append(c);
  connect(c, &VeltoColumn::changed, self, &VeltoTableLayout::columns_changed);
  self->columns_changed();
}

qsizetype VeltoTableLayout::count(QQmlListProperty<VeltoColumn>* list) {
  return static_cast<VeltoTableLayout*>(list->object)->columns_.size();
}

VeltoColumn* VeltoTableLayout::at(QQmlListProperty<VeltoColumn>* list, qsizetype i) {
  return static_cast<VeltoTableLayout*>(list->object)->columns_.value(i);
}

void VeltoTableLayout::clear(QQmlListProperty<VeltoColumn>* list) {
  auto* self = static_cast<VeltoTableLayout*>(list->object);
  // Entries may be null. The others are disconnected because a column can outlive its place in the
  // list and would otherwise still trigger a relayout.
  for (const auto& c : self->columns_) {
    if (c) disconnect(c, nullptr, self, nullptr);
  }
  self->columns_.clear();
  self->columns_changed();
}

std::vector<ColumnSpec> VeltoTableLayout::specs() const {
  std::vector<ColumnSpec> out;
  // A null column still gets a default spec; skipping it would shift the later indexes that roles_
  // and the cells use.
  for (const auto& c : columns_) out.push_back(c ? c->spec() : ColumnSpec{});
  return out;
}

void VeltoTableLayout::columns_changed() {
  // Roles are renewed before the signal, so its handlers read the new ones; the cells follow in
  // relayout.
  roles_ = pick_phone_roles(specs());
  emit columnsChanged();
  relayout();
}

void VeltoTableLayout::setModel(const QVariant& model) {
  auto* next = qobject_cast<QAbstractItemModel*>(model.value<QObject*>());
  model_value_ = model;
  if (next != model_.data()) {
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = next;
    // A model with its own countChanged is followed through that signal, looked up by name because
    // QAbstractItemModel does not declare it. Others are followed through row insertions and
    // removals.
    if (next && next->metaObject()->indexOfSignal("countChanged()") >= 0) {
      connect(next, SIGNAL(countChanged()), this, SLOT(recount()));
    } else if (next) {
      connect(next, &QAbstractItemModel::rowsInserted, this, &VeltoTableLayout::recount);
      connect(next, &QAbstractItemModel::rowsRemoved, this, &VeltoTableLayout::recount);
    }
    if (next) {
      connect(next, &QAbstractItemModel::modelReset, this, &VeltoTableLayout::recount);
      connect(next, &QAbstractItemModel::layoutChanged, this, &VeltoTableLayout::recount);
      connect(next, &QObject::destroyed, this, &VeltoTableLayout::recount);
    }
  }
  emit modelChanged();
  recount();
}

void VeltoTableLayout::recount() {
  const int n = model_ ? model_->rowCount() : 0;
  // Several signals can report one change, so only a different count is announced.
  if (n == row_count_) return;
  row_count_ = n;
  emit rowCountChanged();
}

void VeltoTableLayout::setWidth(double w) {
  if (w == width_) return;
  width_ = w;
  emit widthChanged();
  relayout();
}

void VeltoTableLayout::setTrailing(bool t) {
  if (t == trailing_) return;
  trailing_ = t;
  relayout();
}

void VeltoTableLayout::setChevron(bool c) {
  if (c == chevron_) return;
  chevron_ = c;
  relayout();
}

void VeltoTableLayout::relayout() {
  const std::vector<ColumnSpec> s = specs();
  const std::vector<int> kept = fit_columns(s, width_, trailing_, chevron_);
  const std::vector<GridCell> cells = grid_cells(s, kept, width_, trailing_, chevron_);
  QVariantList out;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    out.append(QVariantMap{{QStringLiteral("column"), QVariant::fromValue<QObject*>(columns_.value(kept[k]))},
                           {QStringLiteral("x"), cells[k].x},
                           {QStringLiteral("width"), cells[k].width}});
  }
  // Layouts that come out equal stay silent: widening a table whose kept columns all have fixed
  // widths moves nothing.
  if (out == fitted_) return;
  fitted_ = out;
  emit layoutChanged();
}

QObject* VeltoTableLayout::titleColumn() const { return roles_.title >= 0 ? columns_.value(roles_.title) : nullptr; }
QObject* VeltoTableLayout::statusColumn() const { return roles_.status >= 0 ? columns_.value(roles_.status) : nullptr; }
QObject* VeltoTableLayout::valueColumn() const { return roles_.value >= 0 ? columns_.value(roles_.value) : nullptr; }

QVariantList VeltoTableLayout::metaColumns() const {
  QVariantList out;
  for (int i : roles_.meta) out.append(QVariant::fromValue<QObject*>(columns_.value(i)));
  return out;
}

QString VeltoTableLayout::key_text(const QVariant& key) {
  // The type name keeps keys of different types apart: the number 1 becomes "int:1" and the text
  // "1" becomes "QString:1".
  return QString::fromLatin1(key.metaType().name()) + u':' + key.toString();
}

bool VeltoTableLayout::isExpanded(const QVariant& key) const { return expanded_.value(key_text(key), false); }

bool VeltoTableLayout::toggle(const QVariant& key) {
  const QString k = key_text(key);
  const bool now = !expanded_.value(k, false);
  // Only expanded keys are stored, so collapsing removes the entry and a missing key reads as
  // collapsed.
  if (now) expanded_.insert(k, true);
  else expanded_.remove(k);
  ++revision_;
  emit expandedChanged();
  return now;
}

QString VeltoTableLayout::phoneSubtitle(const QVariantList& texts) const {
  QStringList parts;
  for (const QVariant& t : texts) {
    const QString s = t.toString();
    if (!s.isEmpty()) parts.append(s);
  }
  return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace velto::ui
