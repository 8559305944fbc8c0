// The menu's categories on the sell screen: a notifier over its ready scope's core handle that
// reads them (list_categories) into a list model changed row by row. The pattern a screen's
// notifier follows: made with the scope's CoreHandle (C++) or handed the scope's shared state
// (QML, whose core it calls), calls the generated api:: stubs, and QML binds to its properties.
//
// | state   | loading | error          | empty | rows                  |
// |---------|---------|----------------|-------|-----------------------|
// | reading | true    | undefined      | false | as they were          |
// | read    | false   | undefined      | n = 0 | the answer's, in order|
// | failed  | false   | a catalog text | false | as they were          |
//
// Guarantees:
//   - Only the answer of the last read counts: an earlier read's answer that arrives late (after
//     the last one, or before it) changes nothing, so answers out of order never overwrite a
//     later one.
//   - The model changes by rows: a category that stays keeps its row (its data changed in place,
//     moved when the order changed), new ones are inserted, gone ones removed; it is never
//     replaced whole.
//   - The error is a text of the catalog in the language in force: the core's own words for
//     offline, network and refusal failures (human_message), "err.generic" for any other (never
//     a detail the core sent in English).
//   - A language change reads again (once a read has started): the names are the core's, in the
//     language in force.
//   - A reply that arrives after the notifier is gone is dropped. Without a core every read fails
//     (disposed) and shows "err.generic". GUI thread only.
//
//   CategoriesNotifier categories(scope_core);   // reads at once
//   view.setModel(categories.categories());
//   categories.reload();
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/keyed_rows.h"
#include "frame/providers.h"

namespace velto::ui::order {

// The categories as rows: id, name, imageUrl (empty when none), active, displayOrder and itemCount
// (the count of its items its owner tells; 0 unless told). `revision` moves with every change of
// a row, so a binding that looks a category up by id follows it.
class CategoryListModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, ImageUrlRole, ActiveRole, DisplayOrderRole, ItemCountRole };

  explicit CategoryListModel(QObject* parent = nullptr) : frame::KeyedListModel(parent) {}

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<core_bridge::CategoryView>& rows() const { return rows_; }
  int revision() const { return revision_; }
  // Makes the rows `next` by row changes (by id): kept rows changed in place and moved, new ones
  // inserted, gone ones removed; with the item counts (category id to count) given, rows whose
  // count changed signal too.
  void apply(const QList<core_bridge::CategoryView>& next, const QHash<QString, int>& item_counts = {});
  int item_count(const QString& id) const { return counts_.value(id); }

  // The name of the category with `id` (empty when there is none) and its item count.
  Q_INVOKABLE QString nameOf(const QString& id) const;
  Q_INVOKABLE int itemCountOf(const QString& id) const { return item_count(id); }

 signals:
  void revisionChanged();

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<core_bridge::CategoryView> rows_;
  QHash<QString, int> counts_;
  int revision_ = 0;
};

class CategoriesNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state, whose core this calls (QML's way in); setting it reads again.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  Q_PROPERTY(velto::ui::order::CategoryListModel* categories READ categories CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // A UiText when the last read failed, else undefined.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // The last read answered, with no category.
  Q_PROPERTY(bool empty READ empty NOTIFY changed)

 public:
  // Made from QML: reads once its shared state is handed.
  explicit CategoriesNotifier(QObject* parent = nullptr);
  // Over the scope's core: reads at once.
  explicit CategoriesNotifier(core_bridge::CoreHandle core, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  CategoryListModel* categories() const { return model_; }
  bool loading() const { return loading_; }
  bool empty() const { return !loading_ && !error_ && answered_ && model_->rowCount() == 0; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // Reads the categories again; an answer to a read before this one is dropped.
  Q_INVOKABLE void reload();

 signals:
  void changed();
  void sharedChanged();

 private:
  void follow_language();
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }

  QPointer<frame::SharedState> shared_;
  core_bridge::CoreHandle core_;
  CategoryListModel* model_;
  quint64 reads_ = 0;  // the number of the last read started
  bool loading_ = false;
  bool answered_ = false;
  std::optional<core_bridge::UiText> error_;
};

}  // namespace velto::ui::order
