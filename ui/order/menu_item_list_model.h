// The menu's items as rows, changed by rows (by id): id, name, price, category, picture and kind
// (a grid's own filter adds each item's count in the cart that grid's screen shows). Names are folded to lower case, and each picture checked
// against the core's picture folder (`tile_image_source`), once per catalog load.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/gen/records.h"
#include "frame/keyed_rows.h"

namespace velto::ui::order {

class MenuItemListModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by its notifier")
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    PriceRole,
    CategoryRole,
    ImageRole,
    KindRole,
    ActiveRole,
    InCartRole,
    ItemRole,
  };
  using frame::KeyedListModel::KeyedListModel;

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<core_bridge::MenuItemView>& rows() const { return rows_; }
  // The item's name folded to lower case (empty for an unknown id).
  QString folded_name(const QString& id) const { return folded_.value(id); }
  void apply(const QList<core_bridge::MenuItemView>& next);
  // The folder pictures may come from (none: no pictures); the next load checks against it.
  void set_images_dir(const QString& dir) { images_dir_ = dir; }

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<core_bridge::MenuItemView> rows_;
  QHash<QString, QString> folded_;
  QHash<QString, QString> pictures_;  // item id to the picture's file URL (absent: none)
  QString images_dir_;
};

}  // namespace velto::ui::order
