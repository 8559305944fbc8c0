// The Floor tab's choices and what it shows: the section, plan or list, the urgency filter, the
// selected table, the walk-in table and a party being moved, over the scope's floor, open tickets,
// arrivals and transfers (the scope's facts, `frame::ScopeFacts`). QML lays out and binds; every act
// goes through here, to the scope's `FloorNotifier`; a held order's table is resumed through the
// scope's `frame::OrderDesk`.
//
// Time: one `now` per build; a 60 s tick on the frame's timer source moves it (and loads nothing).
// Ticks: the floor tick runs the facts' `sync_floor`, one at a time: a tick while one
// runs brings one local re-read (floor and open tickets) after it, never a second pull. The ticket
// tick re-reads the open tickets. The first set-up syncs the floor once the scope started
// (`ScopeFacts::ensure_started`).
//
// | act (perform) | does                                                                        |
// |---------------|-----------------------------------------------------------------------------|
// | seat          | seats with the given covers (else the table's seats); with takeOrder, opens |
// |               | the table's order after the seat call ended                                 |
// | takeOrder,    | opens the table's order (`orderRequested`)                                  |
// | addRound      |                                                                             |
// | openBill      | the table's live bill (`billRequested`), re-reading tickets once when none; |
// |               | still none: "floor.no_bill_yet"                                             |
// | charge        | as openBill, then `chargeRequested` (the shell charges; `afterCharged`)     |
// | move          | move mode from the table: the next tap moves the party there                |
// | unseat        | asks (`unseatAsked`), then unseats                                          |
// | cleared       | clears the table                                                            |
// | seatBooking   | a booking whose time has come: its party as covers (when above 0), seated;  |
// |               | else the arrivals for this table (`arrivalsRequested`)                      |
// | noShow        | the booking marked no-show (nothing without one)                            |
// | walkIn        | the detail pane shows the table as free until seated or closed              |
// | voidBill      | `voidRequested` with the live bill (nothing without one); `voidTicket` then |
// |               | voids it with the sheet's reason                                            |
// | history       | `historyRequested`                                                          |
//
// Moves: a refused target shows its refusal (warning) and calls nothing; an occupied target asks
// to swap ("tables.swap A ↔ B?"). A done move offers Undo for 5 s. Undo re-reads the floor first
// and runs the move rules on it: the first table must be a target again and hold what the move
// left there (free after a move to a free table, a party after a swap); else the refusal shows
// and nothing is swapped.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "floor/floor_notifier.h"
#include "floor/floor_rules.h"
#include "floor/floor_tables.h"
#include "frame/keyed_rows.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"

namespace velto::ui::floor {

class FloorController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state: its facts, ticks, timers, clock and order desk.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The signed-in role takes payment: tables offer Charge and bills open to be charged (false unless set).
  Q_PROPERTY(bool teller READ teller WRITE set_teller NOTIFY changed)
  // A phone-sized screen: the list by default, and no detail pane (a tap opens the table's sheet).
  Q_PROPERTY(bool phone READ phone WRITE set_phone NOTIFY changed)
  // The time the floor was last built at; a 60 s tick and every rebuild move it.
  Q_PROPERTY(QDateTime now READ now NOTIFY changed)
  // Moves with every rebuild (bindings that call the invokables below watch it).
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  // "plan" or "list": the user's choice, else the list on a phone and the plan on a tablet.
  Q_PROPERTY(QString view READ view WRITE set_view NOTIFY changed)
  // The id of the section on show: the chosen one, else the first with tables; "__no_section__" for tables without one.
  Q_PROPERTY(QString shownSection READ shown_section NOTIFY changed)
  // The urgency filter in force ("needsClearing", "foodReady", "seated", "reserved", "free"); "" shows all.
  Q_PROPERTY(QString activeFilter READ active_filter NOTIFY changed)
  // The id of the table whose detail shows; "" when none is (picking one ends a walk-in).
  Q_PROPERTY(QString selectedTableId READ selected_table_id WRITE select_table NOTIFY changed)
  // The id of the table whose party is being moved; "" outside move mode.
  Q_PROPERTY(QString moveFromTableId READ move_from NOTIFY changed)
  // The id of the table shown as free for a walk-in; "" when none is.
  Q_PROPERTY(QString walkInTableId READ walk_in NOTIFY changed)
  // The floor has at least one table; false before the layout loads.
  Q_PROPERTY(bool hasTables READ has_tables NOTIFY changed)
  // The section on show has no tables.
  Q_PROPERTY(bool sectionEmpty READ section_empty NOTIFY changed)
  // How many bookings are arriving now (the arrivals list's count).
  Q_PROPERTY(int arrivalsCount READ arrivals_count NOTIFY changed)
  // How many transfers wait for a table (the waitlist's count).
  Q_PROPERTY(int waitlistCount READ waitlist_count NOTIFY changed)
  // [{id, name, count, selected}], shown only from two chips.
  Q_PROPERTY(QVariantList sectionChips READ section_chips NOTIFY changed)
  // [{urgency, wordKey, glyph, tone, count, selected}] of the urgencies the section has.
  Q_PROPERTY(QVariantList statusChips READ status_chips NOTIFY changed)
  // The section's tables by urgency for the list view, filtered by activeFilter.
  Q_PROPERTY(velto::ui::floor::FloorTablesModel* list READ list CONSTANT)
  // The section's tables placed for the plan, in plan units from planLeft/planTop, unfiltered.
  Q_PROPERTY(velto::ui::floor::FloorTablesModel* plan READ plan CONSTANT)
  // The section's tables that need attention now: to clear, food ready, reserved, seated 45 min or more.
  Q_PROPERTY(velto::ui::floor::FloorTablesModel* worklist READ worklist CONSTANT)
  // The plan's left edge in plan units: the tables' reach with a 22 margin (1000 x 700 from 0 with no tables).
  Q_PROPERTY(double planLeft READ plan_left NOTIFY changed)
  // The plan's top edge in plan units, as planLeft.
  Q_PROPERTY(double planTop READ plan_top NOTIFY changed)
  // The plan's width in plan units, as planLeft; at least 1.
  Q_PROPERTY(double planWidth READ plan_width NOTIFY changed)
  // The plan's height in plan units, as planLeft; at least 1.
  Q_PROPERTY(double planHeight READ plan_height NOTIFY changed)
  // The move banner's text; empty outside move mode.
  Q_PROPERTY(QString moveBanner READ move_banner NOTIFY changed)
  // The move banner as it reads for the floor's longest table label, in or out of move mode: the
  // place kept for the banner is as tall as this, so the plan stays put when a move starts.
  Q_PROPERTY(QString moveBannerKept READ move_banner_kept NOTIFY changed)
  // The detail pane's table (walk-in mode: shown as free): a TableItem's fields, plus sectionName,
  // pendingCovers (0: none) and defaultCovers; empty when none is selected.
  Q_PROPERTY(QVariantMap detailTable READ detail_table NOTIFY changed)
  // [{id, guestName, partySize, startsAt, time (the booking's time formatted), tableLabel}] and
  // [{id, title, detail, targetTableId}].
  Q_PROPERTY(QVariantList arrivals READ arrivals NOTIFY changed)
  // The waiting transfers: [{id, title (the party's or its table's label), detail (the wished table or
  // section; "": no wish), targetTableId ("": none)}].
  Q_PROPERTY(QVariantList waitlist READ waitlist NOTIFY changed)
  // A table picker's own plan over the same floor: its sections chosen apart from the Floor tab's,
  // no floor syncs of its own. `pickCurrentTableId` starts it on that table's section and draws the
  // table selected; a move picker (`pickForMove`) takes a tap only on a move target of that table,
  // a plain one on a free table and the current one.
  Q_PROPERTY(bool picker READ picker WRITE set_picker NOTIFY changed)
  // The id of the table a picker is picked from; "" for none.
  Q_PROPERTY(QString pickCurrentTableId READ pick_current WRITE set_pick_current NOTIFY changed)
  // The picker is for a move: only tables that can take the party from pickCurrentTableId answer a tap.
  Q_PROPERTY(bool pickForMove READ pick_for_move WRITE set_pick_for_move NOTIFY changed)

 public:
  explicit FloorController(QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  bool teller() const { return teller_; }
  void set_teller(bool v);
  bool phone() const { return phone_; }
  void set_phone(bool v);
  QDateTime now() const { return frame::date_time_of(now_); }
  int revision() const { return revision_; }
  Instant now_instant() const { return now_; }
  // Until the user picks one: the list on a phone, the plan on a tablet.
  QString view() const { return view_.isEmpty() ? (phone_ ? QStringLiteral("list") : QStringLiteral("plan")) : view_; }
  void set_view(const QString& view);
  QString shown_section() const { return shown_section_; }
  QString active_filter() const { return active_filter_; }
  QString selected_table_id() const { return selected_; }
  void select_table(const QString& id);
  QString move_from() const { return move_from_; }
  QString walk_in() const { return walk_in_; }
  bool picker() const { return picker_; }
  void set_picker(bool v);
  QString pick_current() const { return pick_current_; }
  void set_pick_current(const QString& id);
  bool pick_for_move() const { return pick_for_move_; }
  void set_pick_for_move(bool v);
  bool has_tables() const;
  bool section_empty() const { return plan_->rows().isEmpty(); }
  int arrivals_count() const;
  int waitlist_count() const;
  QVariantList section_chips() const { return section_chips_; }
  QVariantList status_chips() const { return status_chips_; }
  FloorTablesModel* list() const { return list_; }
  FloorTablesModel* plan() const { return plan_; }
  FloorTablesModel* worklist() const { return worklist_; }
  double plan_left() const { return bounds_.left(); }
  double plan_top() const { return bounds_.top(); }
  double plan_width() const { return bounds_.width(); }
  double plan_height() const { return bounds_.height(); }
  QString move_banner() const;
  QString move_banner_kept() const;
  QVariantMap detail_table() const;
  QVariantList arrivals() const;
  QVariantList waitlist() const;

  // The plan's scale in a space of that size (height 0: unbounded).
  Q_INVOKABLE double planScale(double width, double height) const;
  // The detail pane's fields of a table (walk-in: shown as free); empty when it is gone.
  Q_INVOKABLE QVariantMap detailOf(const QString& table_id, bool walk_in = false) const;
  Q_INVOKABLE void selectSection(const QString& id);
  Q_INVOKABLE void toggleFilter(const QString& urgency);
  Q_INVOKABLE void closeDetail();
  Q_INVOKABLE void endMove();
  Q_INVOKABLE void tap(const QString& table_id);
  // `covers` 0: none given.
  Q_INVOKABLE void perform(const QString& action, const QString& table_id, int covers = 0, bool take_order = false);
  Q_INVOKABLE void confirmUnseat(const QString& table_id);
  // The void sheet's answer for a bill (`reason` a text, or undefined when none was given).
  Q_INVOKABLE void voidTicket(const QString& ticket_id, const QVariant& reason);
  // The bill page left with its table's actions: that table as a tap on it shows it (nothing when the
  // bill left the open tickets or its table the layout).
  Q_INVOKABLE void showTableOf(const QString& ticket_id);
  // The answer to `swapAsked`.
  Q_INVOKABLE void answerSwap(bool yes);
  // The bill page's move: the rules, the swap question when the target is occupied, the Undo toast.
  Q_INVOKABLE void moveParty(const QString& source_id, const QString& target_id) { move_party(source_id, target_id); }
  Q_INVOKABLE void seatArrival(const QString& booking_id, const QString& table_id);
  Q_INVOKABLE void noShow(const QString& booking_id);
  // A waiting transfer to its wished table, or (none wished) to `table_id`; with neither, the
  // picker (`pickRequested`).
  Q_INVOKABLE void fulfill(const QString& transfer_id, const QString& table_id = {});
  // The section a waiting transfer wishes for (empty with no wish): where its picker starts.
  Q_INVOKABLE QString transferSection(const QString& transfer_id) const;
  Q_INVOKABLE void cancelTransfer(const QString& transfer_id);
  Q_INVOKABLE void afterCharged(const QString& ticket_id);
  Q_INVOKABLE void syncFloor();
  Q_INVOKABLE QString tr(const QString& key) const;
  // The open bill of that id as the charge takes it (undefined when gone).
  Q_INVOKABLE QVariant ticketOf(const QString& ticket_id) const;

  // The party move from `source` to `target` (the floor's move mode and the bill's move).
  void move_party(const QString& source, const QString& target, std::function<void(bool)> done = {});
  // The floor tick (`sync_floor`, one at a time) and the ticket tick.
  void on_floor_tick();
  void on_ticket_tick();
  // Rebuilds every view at a fresh `now`.
  void rebuild();

 signals:
  void changed();
  void sharedChanged();
  void orderRequested(const QString& tableId);
  void billRequested(const QString& ticketId, bool teller);
  void chargeRequested(const QString& ticketId, const QString& tableLabel);
  void voidRequested(const QString& ticketId);
  void historyRequested(const QString& tableId, const QString& tableLabel);
  void arrivalsRequested(const QString& tableId, const QString& tableLabel);
  void unseatAsked(const QString& tableId, const QString& title);
  void swapAsked(const QString& question);
  void pickRequested(const QString& transferId);
  // A phone's tap on a table without a held order: its sheet (walk-in: shown as free).
  void sheetRequested(const QString& tableId, bool walkIn);

 private:
  struct Undo {
    QString source, target;
    bool source_was_free = false;  // the move went to a free table: the source was left free
  };
  // The acts on tables and bills of the scope.
  FloorNotifier* acts() const { return FloorNotifier::of(shared_); }
  frame::ScopeFacts* facts() const { return shared_->facts(); }
  const core_bridge::FloorTableStateView* table_of(const QString& id) const;
  const core_bridge::TicketView* live_on(const QString& table_id) const;
  TableItem item_of(const FloorRow& row) const;
  TableItemContext item_context() const;
  // The steps of `rebuild`: the section shown (its chips, the choice kept or made) and its tables;
  // the urgencies' chips and the filter in force over its rows; the plan's items, placed.
  QList<core_bridge::FloorTableStateView> show_section(const QList<core_bridge::FloorSectionInfo>& sections,
                                                      const QList<core_bridge::FloorTableStateView>& tables);
  void count_urgencies(const QList<FloorRow>& rows);
  QList<TableItem> plan_items_of(const QList<core_bridge::FloorSectionInfo>& sections,
                                 const QList<core_bridge::FloorTableStateView>& shown);
  void start_clock();
  void run_sync();
  void end_sync();
  void with_live_bill(const QString& table_id, std::function<void(const core_bridge::TicketView&)> then);
  void undo(const Undo& undo);
  void toast(const QString& key, const QString& glyph, const QString& tone) const;

  QPointer<frame::SharedState> shared_;
  QMetaObject::Connection facts_link_, floor_tick_link_, ticket_tick_link_;
  bool teller_ = false;
  bool phone_ = false;
  Instant now_ = 0;
  QString view_;
  QString chosen_section_;
  QString shown_section_;
  QString filter_;
  QString active_filter_;
  // The section and filter the list's rows were last made for.
  std::optional<std::pair<QString, QString>> listed_;
  QString selected_;
  QString move_from_;
  QString walk_in_;
  bool picker_ = false;
  QString pick_current_;
  bool pick_for_move_ = false;
  QVariantList section_chips_, status_chips_;
  QHash<QString, core_bridge::TicketView> live_;
  QRectF bounds_;
  double smallest_edge_ = 80;
  FloorTablesModel* list_;
  FloorTablesModel* plan_;
  FloorTablesModel* worklist_;
  std::optional<std::pair<QString, QString>> swap_pending_;
  std::function<void(bool)> swap_done_;
  bool syncing_ = false;
  bool tick_during_sync_ = false;
  std::uint64_t clock_timer_ = 0;
  int revision_ = 0;
};

}  // namespace velto::ui::floor
