/*
 * Serves the menu's categories to QML as list rows and keeps them current by reading them from the
 * core. Each read takes a number, and its answer is applied only while that number is still the
 * newest. A good answer goes through the model's keyed update, which keeps existing rows and
 * raises the revision; a failed one leaves the rows alone and sets an error text. Reads start from
 * construction with a core, from a change of shared state, from a language change or from a direct
 * call.
 */
#include "order/categories_notifier.h"

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"

namespace velto::ui::order {

using core_bridge::CategoryView;
using core_bridge::Reply;
using core_bridge::UiText;
using core_bridge::VeltoError;

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const CategoryView& c = rows_[index.row()];
  switch (role) {
    case IdRole: return c.id;
    case Qt::DisplayRole:
    case NameRole: return c.name;
    case ImageUrlRole: return c.image_url.value_or(QString());
    case ActiveRole: return c.is_active;
    case DisplayOrderRole: return c.display_order;
    case ItemCountRole: return counts_.value(c.id);
    default: return {};
  }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
  return {{IdRole, "categoryId"},
          {NameRole, "name"},
          {ImageUrlRole, "imageUrl"},
          {ActiveRole, "active"},
          {DisplayOrderRole, "displayOrder"},
          {ItemCountRole, "itemCount"}};
}

// Replaces the counts whole, so an id missing from `item_counts` falls back to 0. With equal rows
// and counts it returns early and the revision stays put.
void CategoryListModel::apply(const QList<CategoryView>& next, const QHash<QString, int>& item_counts) {
  if (rows_ == next && counts_ == item_counts) return;
  apply_keyed(rows_, next, [](const CategoryView& row) { return row.id; });
  const QHash<QString, int> old = std::exchange(counts_, item_counts);
  // Runs after the keyed update, so `i` is the row's new position. A count going from 3 to 5
  // signals; a new row with count 0 does not, since a missing old count also reads as 0.
  for (int i = 0; i < rows_.size(); ++i) {
    const QString& id = rows_[i].id;
    if (old.value(id) != counts_.value(id)) emit dataChanged(index(i), index(i), {ItemCountRole});
  }
  ++revision_;
  emit revisionChanged();
}

QString CategoryListModel::nameOf(const QString& id) const {
  for (const CategoryView& c : rows_) {
    if (c.id == id) return c.name;
  }
  return {};
}

CategoriesNotifier::CategoriesNotifier(QObject* parent) : QObject(parent), model_(new CategoryListModel(this)) {
  follow_language();
}

CategoriesNotifier::CategoriesNotifier(core_bridge::CoreHandle core, QObject* parent)
    : QObject(parent), core_(std::move(core)), model_(new CategoryListModel(this)) {
  follow_language();
  reload();
}

// The names are the core's, in the language in force: a language change (the texts' revision
// moves with it) reads them again, once a read has started.
void CategoriesNotifier::follow_language() {
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    if (reads_ > 0) reload();
  });
}

void CategoriesNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  reload();
}

// The state is set and signalled before the call because a Sync continuation can run at once,
// inside this function, if the future has already finished.
void CategoriesNotifier::reload() {
  const quint64 read = ++reads_;
  loading_ = true;
  error_.reset();
  emit changed();
  core_bridge::api::list_categories(core()).then(
      QtFuture::Launch::Sync, [self = QPointer<CategoriesNotifier>(this), read](Reply<QList<CategoryView>> reply) {
        // Gone, or a later read was started: this answer is stale.
        if (!self || read != self->reads_) return;
        self->loading_ = false;
        if (reply.ok()) {
          // Stays true through later failures, so `empty()` also has to check `error_` and
          // `loading_`.
          self->answered_ = true;
          self->model_->apply(reply.value());
        } else if (const VeltoError* error = reply.error()) {
          if (self->shared_) self->shared_->connectivity_refresh()->report_error(*error);
          // Offline, network and refusal texts are always the catalog's; any other failure may
          // carry the core's English detail, so it shows the generic text.
          const bool own_words = error->kind == VeltoError::Kind::Offline || error->kind == VeltoError::Kind::Transient ||
                                 error->kind == VeltoError::Kind::Forbidden;
          self->error_ = own_words ? UiText::of_error(*error) : UiText::of_key(QStringLiteral("err.generic"));
        } else {
          // Neither a value nor a core error: the fault's message goes only to the log.
          if (const core_bridge::Fault* fault = reply.fault()) {
            qWarning("categories: the bridge failed: %s", qPrintable(fault->message));
          }
          self->error_ = UiText::of_key(QStringLiteral("err.generic"));
        }
        emit self->changed();
      });
}

}  // namespace velto::ui::order
