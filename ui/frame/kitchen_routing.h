// The branch's kitchen routing mode ("till", "both", ... or none) and the walk-in and table carts'
// dine-in flags, shared by the screens of one ready scope.
//
// KitchenRoutingModeNotifier starts with none, asks the core at once and again after every
// connectivity pulse and every move of the sync tick (a pull or the core's fetch brought the mode). The latest request's answer wins (an older one that arrives late is dropped);
// a failing request keeps the mode (none at first) and hands a VeltoError to the connectivity
// refresh (offline and transient ones start a refresh). GUI thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "frame/providers.h"

namespace velto::ui::frame {

// Whether the queue shows the kitchen board: the mode is "till" or "both".
bool till_shows_kitchen(const std::optional<QString>& mode);

class KitchenRoutingModeNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The mode's word, or undefined for none.
  Q_PROPERTY(QVariant mode READ qml_mode NOTIFY changed)
  // True when the queue shows the kitchen board: the mode is "till" or "both"; false while unknown.
  Q_PROPERTY(bool tillShowsKitchen READ shows_kitchen NOTIFY changed)
 public:
  KitchenRoutingModeNotifier(core_bridge::CoreHandle core, SharedState& shared, QObject* parent = nullptr);
  const std::optional<QString>& mode() const { return mode_; }
  QVariant qml_mode() const { return mode_ ? QVariant(*mode_) : QVariant(); }
  bool shows_kitchen() const { return till_shows_kitchen(mode_); }
  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  core_bridge::CoreHandle core_;
  SharedState& shared_;
  std::optional<QString> mode_;
  std::uint64_t latest_ = 0;
};

// One cart's dine-in flag: true at first for a table's cart, false for the walk-in cart.
class DineInNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // True when the cart's sale is eaten in; a table's cart starts true, the walk-in cart false.
  Q_PROPERTY(bool value READ value WRITE set NOTIFY changed)
 public:
  explicit DineInNotifier(std::optional<QString> table_id, QObject* parent = nullptr)
      : QObject(parent), table_id_(std::move(table_id)), value_(start_value()) {}
  bool value() const { return value_; }
  void set(bool value);
  // Back to the start value, which it returns.
  Q_INVOKABLE bool reset();

 signals:
  void changed();

 private:
  bool start_value() const { return table_id_.has_value(); }
  std::optional<QString> table_id_;
  bool value_;
};

// The dine-in flags of one scope, one per cart (the walk-in cart has no table id).
class DineInFlags : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
 public:
  using QObject::QObject;
  // The cart's flag, made on the first ask; the same object from then on.
  DineInNotifier* of(const std::optional<QString>& table_id);
  // A text table id, or null/undefined for the walk-in cart.
  Q_INVOKABLE velto::ui::frame::DineInNotifier* forTable(const QVariant& table_id);

 private:
  // Children of this object (so QML never takes them over).
  DineInNotifier* walk_in_ = nullptr;
  QHash<QString, DineInNotifier*> tables_;
};

}  // namespace velto::ui::frame
