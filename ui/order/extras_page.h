// The extras page of one quantity group of an open item sheet: its options in letter sections,
// each cell's chosen quantity, the count of distinct chosen options, and the index rail's active
// letter (one selection haptic per new letter). Every tap edits the sheet's own `ItemConfig`, so
// the sheet behind re-prices at once; the page keeps no choice of its own. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "order/item_config.h"

namespace velto::ui::order {

class ExtrasPageController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The open item sheet's choices; every tap here edits them.
  Q_PROPERTY(velto::ui::order::ItemConfig* config READ config WRITE set_config NOTIFY changed)
  // The key of the quantity group this page lists; "" or unknown: an empty page.
  Q_PROPERTY(QString groupKey READ group_key WRITE set_group_key NOTIFY changed)
  // The group's name as the sheet shows it; "" without a group.
  Q_PROPERTY(QString label READ label NOTIFY changed)
  // How many distinct options the group takes at most; undefined when unbounded.
  Q_PROPERTY(QVariant max READ max NOTIFY changed)
  // How many distinct options are chosen now (an option taken twice counts once).
  Q_PROPERTY(int chosen READ chosen NOTIFY changed)
  // The sections' letters in order ("#" first when there is one), for the index rail.
  Q_PROPERTY(QStringList letters READ letters NOTIFY changed)
  // More than three letter sections: the index rail shows.
  Q_PROPERTY(bool showRail READ show_rail NOTIFY changed)
  // Each option as a cell, in section order: {id, name, letter ("" but on a section's first cell), price, qty}.
  Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
  // The rail letter under the finger; "" when the rail is not touched.
  Q_PROPERTY(QString active READ active NOTIFY activeChanged)
 public:
  using QObject::QObject;
  ItemConfig* config() const { return config_; }
  void set_config(ItemConfig* config);
  QString group_key() const { return key_; }
  void set_group_key(const QString& key);
  QString label() const { return group_ ? group_->label : QString(); }
  QVariant max() const { return group_ && group_->max ? QVariant(*group_->max) : QVariant(); }
  int chosen() const;
  QStringList letters() const;
  bool show_rail() const { return extras_show_rail(sections_.size()); }
  // In order: {id, name, letter ("" but on a section's first cell), price, qty}.
  QVariantList cells() const;
  QString active() const { return active_; }

  Q_INVOKABLE void tap(const QString& option_id);
  Q_INVOKABLE void less(const QString& option_id);
  // The rail touched at `y` of a rail `height` high: the letter under it (a haptic when it changed).
  Q_INVOKABLE QString touch(double y, double height);
  Q_INVOKABLE void release();

 signals:
  void changed();
  void activeChanged();

 private:
  void rebuild();
  const Quantities* chosen_map() const;

  QPointer<ItemConfig> config_;
  QString key_;
  std::optional<AddonGroup> group_;
  QList<ExtrasSection> sections_;
  QString active_;
};

}  // namespace velto::ui::order
