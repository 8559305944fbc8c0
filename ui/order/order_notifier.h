// What taking an order needs beyond one cart, for the signed-in user of one ready scope: the menu,
// the item services of the item and combo sheets, the carts themselves (`carts()`, one per
// context), and the objects it holds for the rest: the held orders and the acts on them (`held()`,
// held_orders.h) and the kitchen chits (`chits()`, kitchen_chits.h). The session, the connectivity
// counters, the till figures, the floor and the open tickets (bills) are the scope's facts
// (`frame::ScopeFacts`, the shared state's `facts`), which this notifier reads; their changes are
// told as this notifier's `changed` too, and so are the held orders'. The acts on tables and bills
// are the floor family's (`floor::FloorNotifier`), which reaches this family's acts through the
// desk this notifier installs in its shared state (`frame::OrderDesk`). Everything is read from the
// core; nothing here prices, totals or decides a permission.
//
// Start-up: `ensure_init` reads the session's identity; for the same user again it does nothing,
// for another user it rebuilds every cart first, then runs `init`: the scope's start
// (`ScopeFacts::ensure_started`: the till, the open tickets, the floor, the connectivity) beside
// this family's own:
//   1. the catalog marked loading, then read;
//   2. an empty catalog with a session: one server pull, one reload;
//   3. the held orders.
// Once started up, every language change reads the catalog again (its names are the core's, in the
// language in force); only the last catalog read's answer counts.
//
// | read           | on failure                                                               |
// |----------------|--------------------------------------------------------------------------|
// | the catalog    | the danger toast, the old lists kept, loading cleared                    |
// | any other read | nothing shown (offline/transient errors start a connectivity check);     |
// |                | the field keeps its value                                                |
//
// | act                  | core call          | re-reads                                       |
// |----------------------|--------------------|------------------------------------------------|
// | after_sale           | -                  | till figures, held orders, floor               |
// | refresh_server_data  | refresh_catalog    | the catalog, then held orders and floor; none  |
// |                      |                    | after a refusal                                |
//
// The shell's own step (its re-read) is a signal the shell routes. GUI thread only; a reply that
// arrives after the notifier is gone is dropped.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"
#include "frame/keyed_rows.h"
#include "frame/providers.h"
#include "frame/scope_facts.h"
#include "frame/timer_source.h"
#include "checkout/chit_printing.h"
#include "frame/kitchen_routing.h"
#include "frame/order_desk.h"
#include "frame/calls.h"

// The types its properties and methods hand to QML, for its own meta-object (ui/CMakeLists.txt).
#ifdef VELTO_OWN_ORDER
Q_MOC_INCLUDE("cart_notes.h")
Q_MOC_INCLUDE("cart_notifier.h")
Q_MOC_INCLUDE("cart_registry_notifier.h")
Q_MOC_INCLUDE("category_list_model.h")
Q_MOC_INCLUDE("menu_item_list_model.h")
Q_MOC_INCLUDE("sell_controller.h")
Q_MOC_INCLUDE("staff_drink.h")
#endif

namespace velto::ui::order {

class CartNotesNotifier;
class CartNotifier;
class CartRegistryNotifier;
class CategoryListModel;
class HeldOrders;
class KitchenChits;
class MenuItemListModel;
class SellController;
class StaffDrinkPreviews;
class StaffDrinkSheet;

// True when the trimmed text is one or two ASCII digits, a colon and two ASCII digits.
bool looks_like_time_label(const QString& text);

class OrderNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The signed-in user may neither take payments nor open a till (a waiter).
  Q_PROPERTY(bool isWaiter READ is_waiter NOTIFY changed)
  // The scope's currency code (ISO 4217, "SAR"); "" before sign-in.
  Q_PROPERTY(QString currency READ currency NOTIFY changed)
  // The signed-in user's display name; "" before sign-in.
  Q_PROPERTY(QString displayName READ display_name NOTIFY changed)
  // The store asks for a table before an order is taken.
  Q_PROPERTY(bool requireTableForOrders READ require_table_for_orders NOTIFY changed)
  // The catalog is being read (start-up, a language change, a refresh): the grid shows its loading state.
  Q_PROPERTY(bool isLoadingCatalog READ is_loading_catalog NOTIFY changed)
  // The scope has a floor (any section or table): orders can go to tables.
  Q_PROPERTY(bool hasFloor READ has_floor NOTIFY changed)
  // Every item of the menu (the grids filter it), in the menu's order.
  Q_PROPERTY(velto::ui::order::MenuItemListModel* menuItems READ menu_items CONSTANT)
  // The carts of this scope, one per context (the walk-in's and each table's).
  Q_PROPERTY(velto::ui::order::CartRegistryNotifier* carts READ carts CONSTANT)
  // How many held orders there are.
  Q_PROPERTY(int draftCount READ draft_count NOTIFY changed)
  // The menu's active categories, in the menu's order, each with the count of its active items
  // (`itemCount`); changed by rows, and only by a catalog read that changed them.
  Q_PROPERTY(velto::ui::order::CategoryListModel* categories READ category_model CONSTANT)
  // The scope's shared state (QML's way in): setting it reads the session and starts up.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // True only while `refreshServerData` runs. Appended after `shared`: placed among the properties
  // above, it put a pushed table page's `cart` binding into a loop (the waiter cases of
  // tst_order_sell), for a reason not yet found.
  Q_PROPERTY(bool isSyncingData READ is_syncing_data NOTIFY syncingDataChanged)
  // The carts' dine-in choices (the scope's one set: the charge, the receipt and the chits read
  // the same flags).
  Q_PROPERTY(velto::ui::frame::DineInFlags* dineIn READ dine_in CONSTANT)
  // Moves whenever the staff pool's previews are dropped, so the rows ask `staffDrinkShows` again.
  Q_PROPERTY(int staffRevision READ staff_revision NOTIFY staffRevisionChanged)

 public:
  // `shared` may be null (no connectivity watch, no carts-cleared tick); `now_utc` is the wall
  // clock the carts stamp their start time with (the frame's; by default the system's corrected
  // by the core's clock skew).
  OrderNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr);
  // Made from QML: nothing is read until its shared state is handed.
  explicit OrderNotifier(QObject* parent = nullptr);
  ~OrderNotifier() override;

  const core_bridge::CoreHandle& core() const { return core_; }
  // A wall clock of this notifier's own (none: the shared state's, else the system's set right by
  // the core's clock skew).
  void set_wall_clock(std::function<QDateTime()> now_utc) { now_utc_ = std::move(now_utc); }
  // A timer source of this notifier's own (none: the shared state's, else one of its own).
  void set_timers(frame::TimerSource* timers) { timers_ = timers; }
  frame::TimerSource* timers();
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QDateTime now_utc() const;

  // --- state ---
  // The session, connectivity and till facts are the scope's (`facts`), told here as well.
  frame::ScopeFacts* facts() const { return shared_ ? shared_->facts() : own_facts_; }
  bool is_waiter() const { return facts()->is_waiter(); }
  const QString& currency() const { return facts()->currency(); }
  const QString& display_name() const { return facts()->display_name(); }
  bool require_table_for_orders() const { return facts()->require_table_for_orders(); }
  bool is_loading_catalog() const { return loading_catalog_; }
  bool is_syncing_data() const { return syncing_data_; }
  bool has_floor() const { return facts()->has_floor(); }
  bool sync_auth_paused() const { return facts()->sync_auth_paused(); }
  int clock_skew_minutes() const { return facts()->clock_skew_minutes(); }
  const QList<core_bridge::CategoryView>& categories() const { return categories_; }
  MenuItemListModel* menu_items() const { return menu_; }
  int draft_count() const;
  CategoryListModel* category_model() const { return category_model_; }
  // The colour family of a category (or item) name in the dark or light theme: {styleKey,
  // background, backgroundStrong, foreground, accent}, asked of the core once per pair and kept.
  Q_INVOKABLE QVariantMap categoryStyle(const QString& name, bool dark);
  const core_bridge::MenuItemView* menu_item(const QString& id) const;

  // --- start-up and loaders (each `done` runs once the step finished, failed or not) ---
  void ensure_init(frame::Done done = {});
  void init(frame::Done done = {});
  void load_catalog(frame::Done done = {});
  // After a sale: the till figures, the held orders and the floor read again, together (the cart
  // reads itself).
  void after_sale(frame::Done done = {});
  Q_INVOKABLE void afterSale() { after_sale(); }
  // The menu asked of the server by hand (the empty menu's action): the catalog pulled, then read,
  // then the held orders and the floor read together, and "chrome.sync_done" said once all that
  // stood. A pull the server refused for the sign-in asks for it again and says nothing more; any
  // other failure of the pull, or a catalog that then cannot be read, says only its error.
  // `isSyncingData` holds from the start to the end, whatever the outcome; asked again meanwhile,
  // nothing starts (and `done` runs at once).
  void refresh_server_data(frame::Done done = {});
  Q_INVOKABLE void refreshServerData() { refresh_server_data(); }

  // --- held orders and kitchen chits ---
  HeldOrders* held() const { return held_; }
  KitchenChits* chits() const { return chits_; }

  // --- item services (quiet: a failure answers empty and shows nothing) ---
  void load_item_addons(const QString& item_id, std::function<void(QList<core_bridge::ItemAddonView>)> done);
  // None when the groups cannot be read (after the "order.options_unavailable" warning), as
  // opposed to an item without groups.
  void try_load_item_modifier_groups(const QString& item_id,
                                     std::function<void(std::optional<QList<core_bridge::ModifierGroupView>>)> done);
  void preview_configured_line(const QString& item_id, const std::optional<QString>& size_label,
                               const QList<core_bridge::AddonSelection>& addons, const QList<QString>& optional_ids,
                               qint64 qty, std::function<void(std::optional<core_bridge::LinePreviewView>)> done);
  void validate_item_selections(const QString& item_id, const QList<core_bridge::AddonSelection>& addons,
                                const QList<QString>& optional_ids,
                                std::function<void(QList<core_bridge::GroupViolationView>)> done);
  void recipe_preview(const QString& item_id, const std::optional<QString>& size_label,
                      const QList<core_bridge::AddonSelection>& addons, const QList<QString>& optional_ids,
                      std::function<void(QList<core_bridge::ComputedRecipeLineView>)> done);

  // --- kitchen chits ---
  // The terminal's printer (none: nothing prints; a round says nothing, a chit "no printer").
  void set_printer(std::shared_ptr<checkout::ReceiptPrinter> printer);
  // The notes and chits of `cart` (made on the first ask, living with the cart).
  Q_INVOKABLE velto::ui::order::CartNotesNotifier* notesFor(velto::ui::order::CartNotifier* cart);
  // The carts' dine-in choices.
  frame::DineInFlags* dine_in() const { return dine_in_; }

  // --- carts ---
  CartRegistryNotifier* carts() const { return carts_; }
  // The cart of a table, or the walk-in cart for none (made, and loading, on the first ask).
  CartNotifier* cart_of(const std::optional<QString>& table_id);
  Q_INVOKABLE velto::ui::order::CartNotifier* cartFor(const QVariant& table_id);
  // The staff pool's previews, dropped on the ticket tick and after every change of a mark.
  StaffDrinkPreviews* staff_previews() const { return staff_previews_; }
  int staff_revision() const { return staff_revision_; }
  // Whether a line's row offers the staff drink (`staffAllowed`: the cart is charged, not fired).
  Q_INVOKABLE bool staffDrinkShows(velto::ui::order::CartNotifier* cart, const QString& line_key, bool staff_allowed);
  // The staff drink sheet of a line of `cart` (owned by the caller's QML), or null without that line.
  Q_INVOKABLE velto::ui::order::StaffDrinkSheet* openStaffDrink(velto::ui::order::CartNotifier* cart,
                                                                const QString& line_key);
  // The taps of the sell screen on a cart (one per cart, kept).
  Q_INVOKABLE velto::ui::order::SellController* sellFor(const QVariant& table_id);
  // The cart's main action: {isFire, labelKey, amountMinor, count, enabled, reason, needsTill}.
  Q_INVOKABLE QVariantMap ctaFor(velto::ui::order::CartNotifier* cart, bool has_own_till) const;
  // The sell page's header for `cart`: {title, subtitle} (texts, empty when none); `wide` in
  // fast-sell or on a tablet. A table's cart reads its label, guests and round; a waiter's new bill
  // "bills.new_bill" and the cart's name; a teller's walk-in cart its dine-in choice (none when wide).
  Q_INVOKABLE QVariantMap headerFor(velto::ui::order::CartNotifier* cart, bool wide) const;
  // An RFC 3339 stamp as the core shows a time of day; empty when it cannot.
  Q_INVOKABLE QString timeOf(const QString& stamp) const;
  // The title of the cart in the phone's cart sheet (`cart_sheet_title`).
  Q_INVOKABLE QString cartTitleFor(velto::ui::order::CartNotifier* cart) const;
  // What the open bill of `cart` already holds, for the cart's on-the-bill section: {present (a
  // ticket), roundsText ("sell.rounds_count"), subtotalMinor, rounds: [{number, tag
  // ("sell.round_tag"), time (the fire time in the time style, or empty), lines: [{id, title
  // ("2× Soup"), minor, voided}]}]}; each run of lines of one round number is a round.
  Q_INVOKABLE QVariantMap billOf(velto::ui::order::CartNotifier* cart) const;
  Q_INVOKABLE void ensureInit() { ensure_init(); }

  // --- shared steps ---
  // The text of a catalog key in the language in force (the key itself when the core lacks it).
  QString tr(const QString& key) const;
  QString error_text(const core_bridge::VeltoError& error) const;
  void show_toast(const QString& message, const QString& glyph = {}, const QString& tone = QStringLiteral("neutral"),
                  double seconds = 2.6, const QString& action_label = {}, frame::Done action = {});
  // The danger toast of a failure.
  void fail(const core_bridge::VeltoError& error);
  // Hands a failed read's error to the connectivity watch.
  void report(const core_bridge::VeltoError& error) const;

 signals:
  void changed();
  void syncingDataChanged();
  void sharedChanged();
  void staffRevisionChanged();
  // The shell re-reads its state (a held order resumed, a round fired ...).
  void shellRefreshRequested();

 private:
  void read_session();
  // The facts in force tell their changes as this notifier's.
  void follow_facts();
  // The catalog (and the tiles' sheet answers) read again on the catalog tick.
  void follow_catalog_tick();
  // This notifier's desk in the shared state in force.
  void install_desk();
  void follow_language();
  void follow_staff_previews();
  void fetch_catalog_if_empty(frame::Done done);
  // load_catalog telling whether its read stood: false when the core refused it (after the danger
  // toast); a read a newer one overtook counts as standing, the newer one telling its own failure.
  void read_catalog(std::function<void(bool)> done);
  void set_syncing_data(bool syncing);

  core_bridge::CoreHandle core_;
  StaffDrinkPreviews* staff_previews_ = nullptr;
  int staff_revision_ = 0;
  QPointer<frame::SharedState> shared_;
  std::function<QDateTime()> now_utc_;
  QPointer<frame::TimerSource> timers_;
  frame::TimerSource* own_timers_ = nullptr;
  CartRegistryNotifier* carts_;
  frame::DineInFlags* dine_in_;
  MenuItemListModel* menu_;
  QHash<QString, SellController*> sells_;
  SellController* walk_in_sell_ = nullptr;
  QMetaObject::Connection catalog_tick_link_;
  frame::OrderDesk* desk_;

  frame::ScopeFacts* own_facts_;  // the facts without a shared state
  QMetaObject::Connection facts_link_;
  QMetaObject::Connection facts_floor_link_;
  std::optional<QString> identity_;  // the user last initialised for; none: nobody yet
  QList<core_bridge::CategoryView> categories_;
  QHash<QPair<QString, bool>, QVariantMap> styles_;  // (name, dark) to its style, kept for good
  // The active categories with their counts, made again once per catalog read, changed by rows
  // only where they differ (the chips and boxes are not built again on every other change).
  CategoryListModel* category_model_;
  void make_category_list();
  bool loading_catalog_ = true;
  bool syncing_data_ = false;
  quint64 catalog_reads_ = 0;  // the number of the last catalog read started
  HeldOrders* held_;
  KitchenChits* chits_;
};

}  // namespace velto::ui::order
