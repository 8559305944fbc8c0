// What one sheet was opened with; its identity is the key of the sheet's configuration.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "order/item_rules.h"

namespace velto::ui::order {

class ItemArgsConfig : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the sheet openers")
 public:
  explicit ItemArgsConfig(ItemInputs inputs, QObject* parent = nullptr) : QObject(parent), inputs_(std::move(inputs)) {}
  const ItemInputs& inputs() const { return inputs_; }

 private:
  ItemInputs inputs_;
};

}  // namespace velto::ui::order
