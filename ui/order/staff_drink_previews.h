#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "history/manager_prompt.h"

namespace velto::ui::order {

struct StaffPreviewKey {
  QString item_id;
  std::optional<QString> size_label;
  quint32 qty = 0;
  std::optional<QString> line_key;
  bool operator==(const StaffPreviewKey&) const = default;
};
size_t qHash(const StaffPreviewKey& key, size_t seed = 0);

class StaffDrinkPreviews : public QObject {
  Q_OBJECT
 public:
  explicit StaffDrinkPreviews(core_bridge::CoreHandle core, QObject* parent = nullptr)
      : QObject(parent), core_(std::move(core)) {}
  // The cached preview with an empty note, asked of the core once per key until dropped.
  std::optional<core_bridge::StaffDrinkPreviewView> preview(const StaffPreviewKey& key);
  void clear();
  // A notifier given its scope after it was made asks that scope's core from then on.
  void set_core(core_bridge::CoreHandle core);
  int size() const { return static_cast<int>(cache_.size()); }

 signals:
  void cleared();

 private:
  core_bridge::CoreHandle core_;
  QHash<StaffPreviewKey, std::optional<core_bridge::StaffDrinkPreviewView>> cache_;
};

}  // namespace velto::ui::order
