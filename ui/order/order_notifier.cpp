/*
 * Keeps the selling state of one scope and turns the core's answers into menu rows, category
 * tiles, cart headings, bills and toasts. Start-up goes through ensure_init(), which compares the
 * signed-in user with the last one and then loads the facts, the catalog and the held orders.
 * Catalog reads end in read_catalog(), which replaces the categories and items together. A shared
 * state can be given at construction or later through set_shared(), which moves the links, the
 * core and the carts to the new scope. Answers arrive later, so callbacks are tied to this
 * notifier's life by a receiver, a weak pointer or while_alive.
 */
#include "order/order_notifier.h"

#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

#include <utility>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/ui_text.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"
#include "frame/instant.h"
#include "frame/say.h"
#include "order/cart_line_list_model.h"
#include "order/cart_notes.h"
#include "order/cart_notifier.h"
#include "order/cart_registry_notifier.h"
#include "order/category_list_model.h"
#include "order/held_orders.h"
#include "order/kitchen_chits.h"
#include "order/menu_item_list_model.h"
#include "order/notifier_desk.h"
#include "order/sell_controller.h"
#include "order/sell_rules.h"
#include "order/staff_drink.h"
#include "order/staff_drink_previews.h"

namespace velto::ui::order {

using frame::finish;

namespace api = core_bridge::api;
using core_bridge::Reply;
using core_bridge::Unit;
using core_bridge::VeltoError;

// Tests the shape alone, after trimming: "9:05" and " 12:30 " match, "9:5" does not, and "99:99"
// does because the hour and minute ranges are not checked.
bool looks_like_time_label(const QString& text) {
  static const QRegularExpression time(QStringLiteral("^[0-9]{1,2}:[0-9]{2}$"));
  return time.match(text.trimmed()).hasMatch();
}

// --- the notifier ---

// The facts outlive this notifier (they are the scope's): a step of this notifier that waits on
// them runs only while the notifier lives.
using frame::while_alive;

// Builds the helpers and links them but loads no catalog: identity_ stays empty until
// ensure_init(), and the language and catalog links do nothing before that.
OrderNotifier::OrderNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent),
      core_(std::move(core)),
      shared_(shared),
      carts_(new CartRegistryNotifier(this)),
      dine_in_(new frame::DineInFlags(this)),
      menu_(new MenuItemListModel(this)),
      desk_(new NotifierDesk(this)),
      own_facts_(new frame::ScopeFacts(core_, this)),
      category_model_(new CategoryListModel(this)),
      held_(new HeldOrders(*this)),
      chits_(new KitchenChits(*this)) {
  // The held orders' changes are told as this notifier's.
  connect(held_, &HeldOrders::changed, this, &OrderNotifier::changed);
  staff_previews_ = new StaffDrinkPreviews(core_, this);
  follow_staff_previews();
  menu_->set_images_dir(core_bridge::VeltoCore::images_dir());
  // The facts are linked before the session is read, so a change signalled by that read is passed
  // on.
  follow_facts();
  read_session();
  follow_language();
  if (shared_) {
    connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, staff_previews_, &StaffDrinkPreviews::clear);
    connect(shared_->ticks()->carts_cleared(), &frame::TickNotifier::changed, carts_, &CartRegistryNotifier::rebuild);
    follow_catalog_tick();
    install_desk();
    // The sell screen's header shows the connectivity counters: they follow the pulse.
    facts()->follow_pulse();
  }
}

void OrderNotifier::install_desk() {
  if (shared_) shared_->set_order_desk(desk_);
}

// A price, an item or an option group changed on the server (a pull, a server event, "Sync now"):
// the grid and the tiles' sheet answers follow on the next read.
void OrderNotifier::follow_catalog_tick() {
  // set_shared() runs this again for a new scope; without the disconnect the former scope's ticks
  // would keep reloading this menu.
  disconnect(catalog_tick_link_);
  catalog_tick_link_ = connect(shared_->ticks()->catalog(), &frame::TickNotifier::changed, this, [this] {
    // Sheet answers are dropped even before start-up, while the catalog is read again only once a
    // user's start-up has begun.
    if (walk_in_sell_) walk_in_sell_->forget_sheets();
    for (SellController* sell : std::as_const(sells_)) sell->forget_sheets();
    if (identity_) load_catalog();
  });
}

// Starts with no shared state and an empty core handle. The tick links, the picture folder, the
// desk's installation and the session read are left to set_shared().
OrderNotifier::OrderNotifier(QObject* parent)
    : QObject(parent),
      carts_(new CartRegistryNotifier(this)),
      dine_in_(new frame::DineInFlags(this)),
      menu_(new MenuItemListModel(this)),
      desk_(new NotifierDesk(this)),
      own_facts_(new frame::ScopeFacts(core_bridge::CoreHandle{}, this)),
      category_model_(new CategoryListModel(this)),
      held_(new HeldOrders(*this)),
      chits_(new KitchenChits(*this)) {
  // The held orders' changes are told as this notifier's.
  connect(held_, &HeldOrders::changed, this, &OrderNotifier::changed);
  staff_previews_ = new StaffDrinkPreviews(core_, this);
  follow_staff_previews();
  follow_facts();
  follow_language();
}

int OrderNotifier::draft_count() const { return held_->count(); }

void OrderNotifier::set_printer(std::shared_ptr<checkout::ReceiptPrinter> printer) {
  chits_->set_printer(std::move(printer));
}

CartNotesNotifier* OrderNotifier::notesFor(CartNotifier* cart) {
  if (cart == nullptr) return nullptr;
  auto* notes = cart->findChild<CartNotesNotifier*>(QString(), Qt::FindDirectChildrenOnly);
  if (notes == nullptr) {
    notes = new CartNotesNotifier(this, cart);
    notes->read();
  }
  return notes;
}

// The staff pool's previews dropped (a ticket tick, a mark changed): the rows ask again whether
// they offer the staff drink.
void OrderNotifier::follow_staff_previews() {
  connect(staff_previews_, &StaffDrinkPreviews::cleared, this, [this] {
    // The number moves before the signal, so a row woken by it already reads the new revision.
    ++staff_revision_;
    emit staffRevisionChanged();
  });
}

// facts() can be another object once the shared state changes, so both old links are dropped
// before new ones are made. Floor changes and other fact changes reach listeners as the same
// signal.
void OrderNotifier::follow_facts() {
  disconnect(facts_link_);
  disconnect(facts_floor_link_);
  facts_link_ = connect(facts(), &frame::ScopeFacts::changed, this, &OrderNotifier::changed);
  facts_floor_link_ = connect(facts(), &frame::ScopeFacts::floorChanged, this, &OrderNotifier::changed);
}

// The menu's names are the core's, in the language in force: every language change (the texts'
// revision moves with it) reads the categories and items again, once start-up has read them.
void OrderNotifier::follow_language() {
  // Linked once at construction and not again in set_shared(), since the texts are one instance
  // for the whole program and do not change with the scope.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    if (identity_) load_catalog();
  });
}

namespace {
// The pointer leads into the cart's own rows and is good only until those rows change: use it at
// once and do not keep it across a callback. Null means no cart or no line with that key.
const core_bridge::CartLineView* line_in(CartNotifier* cart, const QString& key) {
  if (!cart) return nullptr;
  for (const auto& l : cart->lines()->rows()) {
    if (l.key == key) return &l;
  }
  return nullptr;
}
}  // namespace

// A line that has meanwhile left the cart answers false, so a row on its way out offers no staff
// drink.
bool OrderNotifier::staffDrinkShows(CartNotifier* cart, const QString& line_key, bool staff_allowed) {
  const core_bridge::CartLineView* line = line_in(cart, line_key);
  return line && staff_drink_tile_shows(*line, staff_allowed, cart->table_id(), *staff_previews_);
}

StaffDrinkSheet* OrderNotifier::openStaffDrink(CartNotifier* cart, const QString& line_key) {
  const core_bridge::CartLineView* line = line_in(cart, line_key);
  if (!line) return nullptr;
  auto* sheet = new StaffDrinkSheet(this, cart, staff_previews_, *line);
  // Ownership is stated outright, so the QML engine and not this notifier answers for the sheet. A
  // new sheet is made at each call, and none is kept here.
  QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
  return sheet;
}

// Moves the notifier from one scope to another: unlink from the old, take the new core, link
// again, then start afresh. The same pointer does nothing; null only unlinks and leaves the last
// core and carts in place.
void OrderNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  if (shared_) {
    // A null signal and a null slot match everything, so this cuts whatever links run between
    // these two objects.
    disconnect(shared_->ticks()->carts_cleared(), nullptr, carts_, nullptr);
    disconnect(shared_->ticks()->ticket(), nullptr, staff_previews_, nullptr);
    // The desk is taken back only if it is still this notifier's, so one installed since by
    // another notifier stays in place.
    if (shared_->order_desk() == desk_) shared_->set_order_desk(nullptr);
  }
  shared_ = shared;
  emit sharedChanged();
  if (!shared_) return;
  // The core is replaced before the steps below, because the previews, the session read and the
  // catalog load ask through it.
  core_ = shared_->core();
  // The staff pool's previews ask this scope's core and drop on its ticket tick.
  staff_previews_->set_core(core_);
  connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, staff_previews_, &StaffDrinkPreviews::clear);
  menu_->set_images_dir(core_bridge::VeltoCore::images_dir());
  connect(shared_->ticks()->carts_cleared(), &frame::TickNotifier::changed, carts_, &CartRegistryNotifier::rebuild);
  follow_catalog_tick();
  follow_facts();
  install_desk();
  facts()->follow_pulse();
  carts_->rebuild();
  // Forgetting the identity makes ensure_init() load again even when the same user is signed in on
  // the new scope. It also keeps ensure_init() from rebuilding the carts a second time.
  identity_.reset();
  read_session();
  emit changed();
  ensure_init();
}

// A timer source set on this notifier wins over the shared state's; with neither, one is made on
// first use and kept as a child.
frame::TimerSource* OrderNotifier::timers() {
  if (timers_) return timers_;
  if (shared_) return shared_->timers();
  if (own_timers_ == nullptr) own_timers_ = new frame::QtTimerSource(this);
  return own_timers_;
}

// An invalid or null id, as undefined or null from QML, means the walk-in cart. The slot is a
// reference, so the controller made on first use is stored through it and later calls return the
// same one.
SellController* OrderNotifier::sellFor(const QVariant& table_id) {
  const bool walk_in = !table_id.isValid() || table_id.isNull();
  SellController*& slot = walk_in ? walk_in_sell_ : sells_[table_id.toString()];
  if (slot == nullptr) {
    slot = new SellController(this, walk_in ? std::nullopt : std::optional<QString>(table_id.toString()), timers(), this);
  }
  return slot;
}

// Counts active items that have a category; inactive categories are left out, but an active one
// with nothing to sell stays with 0. Two active items and one inactive in a category give 2.
void OrderNotifier::make_category_list() {
  QHash<QString, int> counts;
  for (const core_bridge::MenuItemView& item : menu_->rows()) {
    if (item.is_active && item.category_id) ++counts[*item.category_id];
  }
  QList<core_bridge::CategoryView> active;
  QHash<QString, int> shown;
  for (const core_bridge::CategoryView& c : categories_) {
    if (!c.is_active) continue;
    active.append(c);
    shown.insert(c.id, counts.value(c.id));
  }
  category_model_->apply(active, shown);
}

QVariantMap OrderNotifier::categoryStyle(const QString& name, bool dark) {
  // The theme is part of the key, so a category's light and dark styles are kept apart and neither
  // is asked for again once answered.
  const QPair<QString, bool> key(name, dark);
  if (auto hit = styles_.constFind(key); hit != styles_.cend()) return *hit;
  const Reply<core_bridge::CatStyleView> r = api::category_style(core_, name, dark);
  // The call never fails; without a core there is no colour (and nothing is kept).
  if (!r.ok()) return {};
  const core_bridge::CatStyleView& v = r.value();
  QVariantMap style{{QStringLiteral("styleKey"), v.style_key},
                    {QStringLiteral("background"), v.background},
                    {QStringLiteral("backgroundStrong"), v.background_strong},
                    {QStringLiteral("foreground"), v.foreground},
                    {QStringLiteral("accent"), v.accent}};
  styles_.insert(key, style);
  return style;
}

// Worked out afresh from the cart, the open tickets and the settings of the moment; nothing is
// kept. A null cart gives an empty map, and a missing reason reaches QML as an invalid variant
// rather than as empty text.
QVariantMap OrderNotifier::ctaFor(CartNotifier* cart, bool has_own_till) const {
  if (cart == nullptr) return {};
  const bool on_ticket = cart_ticket(facts()->open_tickets(), cart->active_ticket_id(), cart->table_id()).has_value();
  const SellCta cta =
      sell_cta_for(is_waiter(), cart->table_id(), on_ticket, require_table_for_orders(), has_own_till, cart->totals());
  return {{QStringLiteral("isFire"), cta.is_fire},
          {QStringLiteral("labelKey"), cta.label_key},
          {QStringLiteral("amountMinor"), cta.amount_minor},
          {QStringLiteral("count"), cta.count},
          {QStringLiteral("enabled"), cta.enabled},
          {QStringLiteral("reason"), cta.reason ? QVariant(*cta.reason) : QVariant()},
          {QStringLiteral("needsTill"), cta.needs_till}};
}

QVariantMap OrderNotifier::headerFor(CartNotifier* cart, bool wide) const {
  if (cart == nullptr) return {};
  OrderHeaderInput in;
  in.is_waiter = is_waiter();
  in.wide = wide;
  in.dine_in = dine_in_->of(cart->table_id())->value();
  in.ticket = cart_ticket(facts()->open_tickets(), cart->active_ticket_id(), cart->table_id());
  in.table_label = cart_table_label(cart->table_id(), facts()->floor_layout(), cart->meta());
  // Needs in.ticket, set above, since the ticket is one of the things the guests are worked out
  // from.
  in.guests = cart_guests(in.ticket, cart->table_id(), facts()->floor_layout(), facts()->pending_covers(), cart->meta());
  in.cart_name = cart->name();
  // The kit's texts, as the screen's own words beside it.
  const auto [subtitle, title] = order_header_for(
      in, [](const QString& key) { return Texts::instance()->tr(key); },
      [](const QString& key, qint64 count) { return Texts::instance()->counted(key, count); });
  // The pair comes with the subtitle first; a part that is missing becomes empty text.
  return {{QStringLiteral("title"), title.value_or(QString())}, {QStringLiteral("subtitle"), subtitle.value_or(QString())}};
}

// An empty stamp or one the core cannot format gives empty text, so the raw stamp is never shown.
QString OrderNotifier::timeOf(const QString& stamp) const {
  if (stamp.isEmpty()) return {};
  const Reply<QString> shown = api::format_time(core_, stamp, core_bridge::CoreEnums::TimeStyle::Time);
  return shown.ok() ? shown.value() : QString();
}

// Fills just the fields set below; the rest of the header input keeps its defaults, unlike in
// headerFor().
QString OrderNotifier::cartTitleFor(CartNotifier* cart) const {
  if (cart == nullptr) return {};
  OrderHeaderInput in;
  in.is_waiter = is_waiter();
  in.ticket = cart_ticket(facts()->open_tickets(), cart->active_ticket_id(), cart->table_id());
  in.table_label = cart_table_label(cart->table_id(), facts()->floor_layout(), cart->meta());
  in.cart_name = cart->name();
  return cart_sheet_title(in, [](const QString& key) { return Texts::instance()->tr(key); });
}

// Groups the ticket's lines into rounds in one pass by starting a round whenever the number
// changes, so lines of a round must stand together. Numbers 1, 1, 2 give two rounds; 1, 2, 1 would
// give three.
QVariantMap OrderNotifier::billOf(CartNotifier* cart) const {
  if (cart == nullptr) return {{QStringLiteral("present"), false}};
  const std::optional<core_bridge::TicketView> ticket = cart_ticket(facts()->open_tickets(), cart->active_ticket_id(), cart->table_id());
  if (!ticket) return {{QStringLiteral("present"), false}};
  QVariantList rounds;
  bool started = false;
  qint32 last = 0;
  QVariantList lines;
  QVariantMap round;
  // Does nothing before the first round has begun. The lines are copied into the round, so
  // clearing the list for the next round leaves the stored one whole.
  const auto close = [&] {
    if (!started) return;
    round.insert(QStringLiteral("lines"), lines);
    rounds.append(round);
  };
  for (const core_bridge::TicketLineView& l : ticket->items) {
    // The started flag is needed because last begins at 0: a first round numbered 0 would
    // otherwise look as if it were already open.
    if (!started || l.round_number != last) {
      close();
      started = true;
      last = l.round_number;
      lines.clear();
      QString time;
      // The round's time is taken from its first line; with no stamp or a failed format it stays
      // empty.
      if (!l.round_fired_at.isEmpty()) {
        const Reply<QString> shown = api::format_time(core_, l.round_fired_at, core_bridge::CoreEnums::TimeStyle::Time);
        if (shown.ok()) time = shown.value();
      }
      round = {{QStringLiteral("number"), l.round_number},
               {QStringLiteral("tag"), Texts::instance()->tr(QStringLiteral("sell.round_tag")).replace(QStringLiteral("{count}"), QString::number(l.round_number))},
               {QStringLiteral("time"), time}};
    }
    // Voided lines stay in the list with their flag, so a round whose lines are all voided still
    // counts as a round.
    lines.append(QVariantMap{{QStringLiteral("id"), l.id},
                             {QStringLiteral("title"), quantity(l.qty) + u' ' + l.name},
                             {QStringLiteral("minor"), l.line_total_minor},
                             {QStringLiteral("voided"), l.voided}});
  }
  // The last round has no following line to close it, so it is closed here; a ticket without lines
  // yields no rounds.
  close();
  return {{QStringLiteral("present"), true},
          {QStringLiteral("roundsText"),
           Texts::instance()->tr(QStringLiteral("sell.rounds_count")).replace(QStringLiteral("{count}"), QString::number(rounds.size()))},
          {QStringLiteral("subtotalMinor"), ticket->subtotal},
          {QStringLiteral("rounds"), rounds}};
}

OrderNotifier::~OrderNotifier() = default;

QDateTime OrderNotifier::now_utc() const {
  // A clock set on this notifier comes before the shared state's, and the system clock is the last
  // resort.
  if (now_utc_) return now_utc_().toUTC();
  if (shared_) return shared_->now_utc();
  // The terminal's clock set right by the core's measured skew (terminal minus server).
  return frame::system_utc_now().addSecs(-60LL * clock_skew_minutes());
}

void OrderNotifier::read_session() {
  // The facts ask this notifier's core while the shared state has none of its own.
  facts()->set_core(core_);
  facts()->read_session();
}

// Points into the menu's rows, so the result must not be kept past the next catalog load, which
// may replace them. An unknown id gives null.
const core_bridge::MenuItemView* OrderNotifier::menu_item(const QString& id) const {
  for (const core_bridge::MenuItemView& item : menu_->rows()) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

QString OrderNotifier::tr(const QString& key) const { return frame::core_text(core_, key); }

QString OrderNotifier::error_text(const VeltoError& error) const { return frame::error_text(core_, error); }

void OrderNotifier::show_toast(const QString& message, const QString& glyph, const QString& tone, double seconds,
                               const QString& action_label, frame::Done action) {
  frame::show_toast(message, glyph, tone, seconds, action_label, std::move(action));
}

void OrderNotifier::fail(const VeltoError& error) { frame::say_failure(core_, error); }

// The quiet counterpart of fail(): the error goes to the connectivity refresh, and without a
// shared state it is dropped.
void OrderNotifier::report(const VeltoError& error) const {
  if (shared_) shared_->connectivity_refresh()->report_error(error);
}

CartNotifier* OrderNotifier::cart_of(const std::optional<QString>& table_id) { return carts_->of(table_id); }

CartNotifier* OrderNotifier::cartFor(const QVariant& table_id) {
  if (!table_id.isValid() || table_id.isNull()) return cart_of(std::nullopt);
  return cart_of(table_id.toString());
}

// --- start-up ---

void OrderNotifier::ensure_init(frame::Done done) {
  // The session is read first, so the comparison below uses the user signed in now.
  read_session();
  const std::optional<QString> identity = facts()->user_id();
  // The same user starts up once; a repeated call finishes at once, even while the first load is
  // still running. With nobody signed in the identity is empty and never counts as started, so
  // init() runs again.
  if (identity_ && identity_ == identity) return finish(done);
  // Carts are rebuilt only when another user was here before, so one user's carts do not pass to
  // the next.
  if (identity_) carts_->rebuild();
  // Set before init(), so a second call or a language change during the load finds start-up
  // already begun.
  identity_ = identity;
  init(std::move(done));
}

void OrderNotifier::init(frame::Done done) {
  read_session();
  loading_catalog_ = true;
  emit changed();
  // The facts start beside the catalog chain, and done waits for both. The group is sealed after
  // its parts have been handed out.
  frame::Join all(std::move(done));
  facts()->ensure_started(while_alive(this, all.part()));
  // Held orders load at the end of the chain, after the catalog has been read and, if it was
  // empty, pulled. A failed catalog read does not stop the chain, since load_catalog() drops the
  // result.
  load_catalog([this, menu = all.part()] { fetch_catalog_if_empty([this, menu] { held_->load(menu); }); });
  all.seal();
}

void OrderNotifier::load_catalog(frame::Done done) {
  read_catalog([done = std::move(done)](bool) { finish(done); });
}

// Reads the categories, then the items, and replaces both only when both succeed, so a failure
// leaves the old menu in place. done gets false only when this read itself failed.
void OrderNotifier::read_catalog(std::function<void(bool)> done) {
  // Only the last read counts: an older one's answer (a language changed twice) never overwrites it.
  const quint64 read = ++catalog_reads_;
  frame::when(api::list_categories(core_), this,
       [this, read, done = std::move(done)](Reply<QList<core_bridge::CategoryView>> cats) {
    // If a second read starts before the first is answered, the counter is 2 and answer 1 is
    // dropped. It reports true, as it did not fail, and leaves the loading flag to the newer read.
    if (read != catalog_reads_) return done(true);
    if (auto error = frame::failure_of(cats)) {
      loading_catalog_ = false;
      emit changed();
      fail(*error);
      return done(false);
    }
    frame::when(api::list_menu_items(core_), this,
         [this, read, done, cats = cats.value()](Reply<QList<core_bridge::MenuItemView>> items) {
           // Checked again because a newer read can begin between the two answers.
           if (read != catalog_reads_) return done(true);
           loading_catalog_ = false;
           if (auto error = frame::failure_of(items)) {
             emit changed();
             fail(*error);
             return done(false);
           }
           // Categories and items are both in place before the category list is made, as its
           // counts join the two; listeners are told last and see a matching set.
           categories_ = cats;
           menu_->apply(items.value());
           make_category_list();
           emit changed();
           done(true);
         });
  });
}

void OrderNotifier::fetch_catalog_if_empty(frame::Done done) {
  const bool signed_in = facts()->user_id().has_value();
  // Pulls only when neither categories nor items were read and a user is signed in. The load after
  // the pull does not come back here, so a menu that is truly empty causes one pull and not a
  // loop.
  if (!categories_.isEmpty() || menu_->rowCount() > 0 || !signed_in) return finish(done);
  loading_catalog_ = true;
  emit changed();
  facts()->pull_catalog([self = QPointer<OrderNotifier>(this), done = std::move(done)](std::optional<VeltoError> error) {
    // The pull belongs to the facts, which may outlive this notifier; if it is gone, nothing more
    // runs and done is not called.
    if (!self) return;
    // A failed pull is reported quietly, and the core's own catalog is still read afterwards,
    // which also clears the loading flag.
    if (error) self->report(*error);
    self->load_catalog(done);
  });
}

void OrderNotifier::set_syncing_data(bool syncing) {
  if (syncing_data_ == syncing) return;
  syncing_data_ = syncing;
  emit syncingDataChanged();
}

void OrderNotifier::refresh_server_data(frame::Done done) {
  // A second request during a refresh finishes at once and does not wait for the one under way.
  if (syncing_data_) return finish(done);
  set_syncing_data(true);
  // Every way out goes through here: the flag never stays set.
  const auto end = [this, done = std::move(done)] {
    set_syncing_data(false);
    finish(done);
  };
  facts()->pull_catalog([this, self = QPointer<OrderNotifier>(this), end](std::optional<VeltoError> error) {
    if (!self) return;
    if (error) {
      // An expired sign-in asks the user to sign in again instead of showing an error; other
      // failures are shown. Either way the refresh ends without reading the catalog.
      if (error->kind == VeltoError::Kind::Unauthenticated) {
        if (shared_) shared_->reauth_request()->bump();
      } else {
        fail(*error);
      }
      return end();
    }
    read_catalog([this, end](bool read) {
      // A catalog the core could not read has said so: no "done" over its error.
      if (!read) return end();
      // The "done" toast waits for both the held orders and the floor, and the syncing flag drops
      // only after it.
      frame::Join both([this, end] {
        show_toast(tr(QStringLiteral("chrome.sync_done")), QStringLiteral("checkmark.circle"),
                   QStringLiteral("success"));
        end();
      });
      held_->load(both.part());
      facts()->load_floor(while_alive(this, both.part()));
      both.seal();
    });
  });
}

// The till's figures, the held orders and the floor are asked for side by side, as none needs
// another's answer; done runs when the three have finished.
void OrderNotifier::after_sale(frame::Done done) {
  frame::Join all(std::move(done));
  facts()->load_till_stats(while_alive(this, all.part()));
  held_->load(all.part());
  facts()->load_floor(while_alive(this, all.part()));
  all.seal();
}

// A failure is reported quietly and answered with an empty list, so the caller sees the same as
// for an item without addons.
void OrderNotifier::load_item_addons(const QString& item_id, std::function<void(QList<core_bridge::ItemAddonView>)> done) {
  frame::when(api::list_item_addons(core_, item_id), this,
              [this, done = std::move(done)](Reply<QList<core_bridge::ItemAddonView>> r) {
    if (auto error = frame::failure_of(r)) report(*error);
    done(r.ok() ? r.value() : QList<core_bridge::ItemAddonView>{});
  });
}

// Here failure and emptiness differ: nullopt means the groups could not be read, and the user is
// told so, while an empty list means the item has none.
void OrderNotifier::try_load_item_modifier_groups(
    const QString& item_id, std::function<void(std::optional<QList<core_bridge::ModifierGroupView>>)> done) {
  frame::when(api::list_item_modifier_groups(core_, item_id), this,
       [this, done = std::move(done)](Reply<QList<core_bridge::ModifierGroupView>> r) {
         if (auto error = frame::failure_of(r)) {
           report(*error);
           show_toast(tr(QStringLiteral("order.options_unavailable")), QStringLiteral("exclamationmark.triangle"),
                      QStringLiteral("warning"));
           return done(std::nullopt);
         }
         done(r.value());
       });
}

// A failed preview answers nullopt and shows no toast, so the caller must be ready to have no
// price to display.
void OrderNotifier::preview_configured_line(const QString& item_id, const std::optional<QString>& size_label,
                                            const QList<core_bridge::AddonSelection>& addons,
                                            const QList<QString>& optional_ids, qint64 qty,
                                            std::function<void(std::optional<core_bridge::LinePreviewView>)> done) {
  frame::when(api::preview_configured_line(core_, item_id, size_label, addons, optional_ids, qty), this,
       [this, done = std::move(done)](Reply<core_bridge::LinePreviewView> r) {
         if (auto error = frame::failure_of(r)) {
           report(*error);
           return done(std::nullopt);
         }
         done(r.value());
       });
}

void OrderNotifier::validate_item_selections(const QString& item_id, const QList<core_bridge::AddonSelection>& addons,
                                             const QList<QString>& optional_ids,
                                             std::function<void(QList<core_bridge::GroupViolationView>)> done) {
  frame::when(api::validate_item_selections(core_, item_id, addons, optional_ids), this,
       [this, done = std::move(done)](Reply<QList<core_bridge::GroupViolationView>> r) {
         if (auto error = frame::failure_of(r)) report(*error);
         done(r.ok() ? r.value() : QList<core_bridge::GroupViolationView>{});
       });
}

// An empty list stands for a failed call as well as for a recipe without lines.
void OrderNotifier::recipe_preview(const QString& item_id, const std::optional<QString>& size_label,
                                   const QList<core_bridge::AddonSelection>& addons, const QList<QString>& optional_ids,
                                   std::function<void(QList<core_bridge::ComputedRecipeLineView>)> done) {
  frame::when(api::compute_recipe(core_, item_id, size_label, addons, optional_ids), this,
       [this, done = std::move(done)](Reply<QList<core_bridge::ComputedRecipeLineView>> r) {
         if (auto error = frame::failure_of(r)) report(*error);
         done(r.ok() ? r.value() : QList<core_bridge::ComputedRecipeLineView>{});
       });
}

}  // namespace velto::ui::order
