// The floor's table rows: what one table shows (`TableItem`, made by `table_item` from a floor row
// and the choices of the screen that shows it) and the list model of such rows, kept by key.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/core_bridge.h"
#include "floor/floor_rules.h"
#include "frame/keyed_rows.h"

namespace velto::ui::floor {

// One table as a floor view shows it.
struct TableItem {
  QString id, label, shape, urgency, status_key, tone, glyph, seated_text, wait_tone, server, ticket_id, held_name,
      guest_name, section_name;
  // The list's row: its one quick act ("" none) and its detail line; the worklist's detail line
  // (its status word, "floor.waiting_long" for a long-seated table, the time seated, the booking's
  // name).
  QString quick_action, list_detail, work_detail;
  // The glyph: its drawing state (glyph_state_name), a booking's name and time, and whether it is a
  // table the party being moved can go to.
  QString glyph_state, booking_text;
  bool move_target = false;
  // The chips the glyph offers, most useful first (as many as fit are drawn), and what a screen
  // reader says of the table.
  QVariantList glyph_chips;
  QString spoken;
  int seats = 0, covers = 0;  // covers 0: none known
  qint64 amount_minor = 0;
  bool has_ticket = false, ready = false, offline = false, locked = false, held = false, accepts = true,
       selected = false, moving = false;
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;  // plan units from the plan's top-left
  QStringList actions;
  // Where the table stands in the list's group of its urgency (the list's rows only).
  GroupPlace group;
  bool operator==(const TableItem&) const = default;
};

class FloorTablesModel : public frame::KeyedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the floor")
 public:
  enum Role {
    IdRole = Qt::UserRole + 1, LabelRole, ShapeRole, UrgencyRole, StatusKeyRole, ToneRole, GlyphRole, SeatedTextRole,
    WaitToneRole, ServerRole, TicketIdRole, HeldNameRole, GuestNameRole, SeatsRole, CoversRole, AmountRole,
    HasTicketRole, ReadyRole, OfflineRole, LockedRole, HeldRole, AcceptsRole, SelectedRole, MovingRole, XRole, YRole,
    WidthRole, HeightRole, RotationRole, ActionsRole, QuickActionRole, ListDetailRole,
    WorkDetailRole, GlyphStateRole, BookingTextRole, MoveTargetRole, GlyphChipsRole, SpokenRole, GroupFirstRole,
    GroupLastRole, GroupCountRole,
  };
  using frame::KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<TableItem>& rows() const { return rows_; }
  // The rows become `next`, row by row. With `grouped` they are a list's groups, a run of one
  // urgency each: every row carries its place in its group (`groupFirst`, `groupLast`,
  // `groupCount`), which the list's rows head and round their cards by.
  void apply(const QList<TableItem>& next, bool grouped = false);
  // The rows made anew, grouped: a list of another section or filter is a new list, shown from its
  // top.
  void replace(const QList<TableItem>& next);
  Q_INVOKABLE int indexOf(const QString& table_id) const;

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<TableItem> rows_;
};

// What a table's row depends on besides the table: the time of the build, the screen's mode and
// selection, and the guest counts typed while seating.
struct TableItemContext {
  Instant now = 0;
  bool teller = false, phone = false, picker = false, pick_for_move = false;
  QString pick_current, move_from, active_filter, selected;
  const QHash<QString, int>* pending_covers = nullptr;  // none: no scope
  core_bridge::CoreHandle core;                         // for a booking's time; none: no time shown
};

TableItem table_item(const FloorRow& row, const TableItemContext& cx);
// The detail pane's inspector of a row, added to its `map`: the state's pill, the wait, the detail
// line, the bill by round and the controls (`has_arrivals`: the arrivals' control offered).
void add_inspector(QVariantMap& map, const FloorRow& row, const TableItemContext& cx, bool has_arrivals);

// An urgency's glyph and tone (a table's and its status chip's).
struct Look {
  const char* glyph;
  const char* tone;
};
Look look_of(FloorUrgency u);

// A counted text of the language in force ("tables.seat_count" and its kin).
QString counted_text(const QString& key, qint64 count);

}  // namespace velto::ui::floor
