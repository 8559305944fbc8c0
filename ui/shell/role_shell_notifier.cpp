/*
 * Turns a user's role, the till's state and the person's taps into the tabs a shell shows, and
 * turns alerts and sync requests into signals for its view. Inputs arrive by pull_from_shell(),
 * the setters or the order notifier, land in plain members, and pass through retab(), which
 * settles the unseen count and announces the tabs. Nothing derived is stored: the bar, the active
 * tab and the alert tab are worked out from those members on each read, so a member must be
 * written before its signal goes out. The shared state feeds in alerts, ticks and the queue's
 * badge, and is linked anew whenever it is replaced.
 */
#include "shell/role_shell_notifier.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>

#include <type_traits>
#include <utility>
#include <variant>

#include "core_bridge/gen/stubs.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "frame/calls.h"
#include "frame/instant.h"
#include "frame/native_services.h"
#include "frame/providers.h"
#include "queue/incoming_notifier.h"
#include "watch/pull.h"

namespace velto::ui::shell {

namespace api = core_bridge::api;

namespace {

// These names are also the keys into kTabLooks: tabs() looks each one up there, so a bar tab
// without an entry would not appear in the model.
const QString kSell = QStringLiteral("sell");
const QString kFloor = QStringLiteral("floor");
const QString kQueue = QStringLiteral("queue");
const QString kOrders = QStringLiteral("orders");
const QString kTill = QStringLiteral("till");
const QString kBills = QStringLiteral("bills");
const QString kMe = QStringLiteral("me");
const QString kSettings = QStringLiteral("settings");

struct TabLook {
  const char* name;
  const char* label_key;
  const char* glyph;
};
constexpr TabLook kTabLooks[] = {
    {"sell", "nav.sell", "bag"},         {"floor", "nav.floor", "table"}, {"queue", "nav.queue", "inbox"},
    {"orders", "nav.orders", "receipt"}, {"till", "nav.till", "wallet"},  {"bills", "nav.bills", "list"},
    {"me", "nav.me", "user"},            {"settings", "settings.title", "settings"},
};

QString tr_key(const QString& key) { return Texts::instance()->tr(key); }

}  // namespace

QUrl chime_sound() { return QUrl(QStringLiteral("qrc:/qt/qml/Velto/Shell/sounds/new_order.wav")); }

RoleShellNotifier::RoleShellNotifier(QObject* parent) : QObject(parent) {}

// A chrome set from outside wins. Otherwise one is made on first use, owned by this object, with
// the ticks of the shared state held at that moment; later calls return the same one.
ChromeNotifier* RoleShellNotifier::chrome() const {
  if (chrome_) return chrome_;
  if (own_chrome_ == nullptr) {
    auto* self = const_cast<RoleShellNotifier*>(this);
    self->own_chrome_ = new ChromeNotifier(shared_ ? shared_->ticks() : nullptr, self);
  }
  return own_chrome_;
}

// The old link is cut first so that a shell left behind can't overwrite the inputs, and the new
// one is read at once instead of at its next change.
void RoleShellNotifier::set_shell(ShellNotifier* shell) {
  if (shell == shell_) return;
  disconnect(shell_link_);
  shell_ = shell;
  if (shell_) shell_link_ = connect(shell_, &ShellNotifier::changed, this, &RoleShellNotifier::pull_from_shell);
  pull_from_shell();
}

// The handlers below hold plain pointers taken from one shared state, so every link to the old
// state goes before the new one is used.
void RoleShellNotifier::set_shared(frame::SharedState* shared) {
  if (shared == shared_) return;
  disconnect(alert_link_);
  disconnect(reauth_link_);
  disconnect(already_open_link_);
  disconnect(queue_link_);
  disconnect(ticket_link_);
  disconnect(delivery_link_);
  shared_ = shared;
  // The queue left behind says nothing here: the badge is this state's queue's, and a teller's
  // start read is made of this queue too.
  const int badge = shared_ ? queue::IncomingNotifier::of(*shared_)->queue_badge() : 0;
  // Compared before the member is overwritten, but announced only after all links stand: going
  // from a queue with 3 waiting to no shared state moves the badge to 0 and sends tabsChanged
  // once.
  const bool badge_moved = badge != queue_badge_;
  queue_badge_ = badge;
  queue_watched_ = false;
  if (shared_) {
    frame::AlertNotifier* alerts = shared_->alert();
    alert_link_ = connect(alerts, &frame::AlertNotifier::changed, this, [this, alerts] {
      // The slot can be empty when it changes, and then there is no command to handle.
      if (alerts->state()) handle_alert(alerts->state()->second);
    });
    reauth_link_ = connect(shared_->reauth_request(), &frame::TickNotifier::changed, this, &RoleShellNotifier::requestReauth);
    already_open_link_ = connect(shared_->ticks()->till_already_open(), &frame::TickNotifier::changed, this, [this] {
      chrome()->showToast(tr_key(QStringLiteral("till.already_open")), QStringLiteral("lock.open"), QStringLiteral("info"));
    });
    queue::IncomingNotifier* queue = queue::IncomingNotifier::of(*shared_);
    queue_link_ = connect(queue, &queue::IncomingNotifier::changed, this, [this, queue] {
      // The queue changes for more reasons than its count; those that leave the badge alone don't
      // make the view rebuild its tabs.
      if (queue->queue_badge() == queue_badge_) return;
      queue_badge_ = queue->queue_badge();
      emit tabsChanged();
    });
    ticket_link_ = connect(shared_->ticks()->ticket(), &frame::TickNotifier::changed, this, [this, queue] {
      // The role is read when the tick comes, not when the link is made, so a change of user needs
      // no new links.
      if (teller_) queue->loadOpenTickets();
    });
    delivery_link_ = connect(shared_->ticks()->delivery(), &frame::TickNotifier::changed, this, [this, queue] {
      if (teller_) queue->loadDeliveryOrders();
    });
  }
  emit inputsChanged();
  if (badge_moved) emit tabsChanged();
  watch_queue();
}

// The role and the shared state can arrive in either order, so each path that sets one of them
// calls this, and the read happens once both are there. The flag goes up before the loads and
// stays up when the role changes: teller, waiter, teller again reads only once per shared state.
void RoleShellNotifier::watch_queue() {
  if (!shared_ || !teller_ || queue_watched_) return;
  queue_watched_ = true;
  queue::IncomingNotifier* queue = queue::IncomingNotifier::of(*shared_);
  queue->loadOpenTickets();
  queue->loadDeliveryOrders();
}

void RoleShellNotifier::set_outbox(OutboxNotifier* outbox) {
  if (outbox == outbox_) return;
  outbox_ = outbox;
  emit inputsChanged();
}

void RoleShellNotifier::set_chrome(ChromeNotifier* chrome) {
  if (chrome == chrome_) return;
  chrome_ = chrome;
  emit inputsChanged();
}

// Writes the members directly instead of through the setters, so that a shell change touching five
// inputs sends one inputsChanged and runs retab() once, with no half-updated mix in between. The
// floor plan and the built queue are not the shell's to say and stay as they are.
void RoleShellNotifier::pull_from_shell() {
  if (!shell_) return;
  teller_ = shell_->teller();
  till_locked_ = shell_->till_locked();
  till_checking_ = shell_->till_checking();
  require_table_ = shell_->require_table();
  has_own_open_till_ = shell_->has_own_open_till();
  const core_bridge::CoreHandle& core = shell_->core();
  auto config = api::device_config(core);
  // A configuration that fails to read, has no name or holds only spaces ends up as an empty
  // string, which branch_name() replaces when asked.
  branch_name_ = config.ok() ? config.value().branch_name.value_or(QString()).trimmed() : QString();
  auto code = api::device_code(core);
  device_code_ = code.ok() ? code.value() : QString();
  watch_queue();
  const bool open_till = shell_->route() == QStringLiteral("open_till");
  // Compared with the previous value so the pick happens on entering the route only; repeated
  // shell changes while already there don't pick again.
  if (open_till && !open_till_route_) pick_the_till();
  open_till_route_ = open_till;
  emit inputsChanged();
  retab();
}

// Setters for inputs that can move the tabs. An unchanged value returns early and sends nothing;
// otherwise the member is written first, since both signals make readers compute from it.
#define VELTO_SHELL_SETTER(name, member)   \
  void RoleShellNotifier::name(bool v) {      \
    if (member == v) return;               \
    member = v;                            \
    emit inputsChanged();                  \
    retab();                               \
  }
// Written out because a new teller may also owe the queue its start read.
void RoleShellNotifier::set_teller(bool v) {
  if (teller_ == v) return;
  teller_ = v;
  emit inputsChanged();
  retab();
  watch_queue();
}
VELTO_SHELL_SETTER(set_has_floor, has_floor_)
VELTO_SHELL_SETTER(set_till_locked, till_locked_)
VELTO_SHELL_SETTER(set_till_checking, till_checking_)
VELTO_SHELL_SETTER(set_require_table, require_table_)
VELTO_SHELL_SETTER(set_has_own_open_till, has_own_open_till_)
VELTO_SHELL_SETTER(set_queue_built, queue_built_)
#undef VELTO_SHELL_SETTER

void RoleShellNotifier::pick_the_till() {
  // Leaves chosen_ alone, so the pick still counts as the shell's and not the person's. It sends
  // no signal: the caller has to run retab() afterwards.
  if (!chosen_) selected_ = kTill;
}

void RoleShellNotifier::set_open_till_route(bool v) {
  if (open_till_route_ == v) return;
  if (v) pick_the_till();
  open_till_route_ = v;
  emit inputsChanged();
  retab();
}

QString RoleShellNotifier::branch_name() const {
  return branch_name_.isEmpty() ? tr_key(QStringLiteral("login.branch")) : branch_name_;
}

// The order of the checks matters: the checking case must come before the plain lock, or a teller
// would get the till tab too early. Checking without a lock has no effect. A teller with a floor
// plan and no lock gets sell, floor, queue, orders, till; a waiter without a plan gets bills, me.
QStringList RoleShellNotifier::bar_tabs() const {
  if (!teller_) {
    QStringList out;
    if (has_floor_) out << kFloor;
    out << kBills << kMe;
    return out;
  }
  if (till_locked_ && till_checking_) return {};
  if (till_locked_) return {kTill};
  QStringList out{kSell};
  if (has_floor_) out << kFloor;
  out << kQueue << kOrders << kTill;
  return out;
}

// Settings is added even when the bar is empty, so a teller can open it while the lock is still
// checking.
QStringList RoleShellNotifier::reachable_tabs() const {
  QStringList out = bar_tabs();
  if (teller_) out << kSettings;
  return out;
}

// The result need not be in the bar: while the lock checks, a teller's default is the till
// although no tab is listed.
QString RoleShellNotifier::default_tab() const {
  if (teller_) {
    if (till_locked_ || open_till_route_) return kTill;
    if (require_table_ && has_floor_) return kFloor;
    return kSell;
  }
  return has_floor_ ? kFloor : kBills;
}

// An unreachable choice is passed over, not erased. A teller on orders sees the till when the lock
// takes hold, because only till and settings are reachable, and orders again when it lifts.
QString RoleShellNotifier::active_tab() const {
  if (!selected_.isEmpty() && reachable_tabs().contains(selected_)) return selected_;
  return default_tab();
}

// indexOf gives -1 for any active tab outside the bar, which covers the till while the bar is
// empty as well as settings.
int RoleShellNotifier::bar_index() const { return static_cast<int>(bar_tabs().indexOf(active_tab())); }

QString RoleShellNotifier::alert_tab() const {
  if (!teller_) return kBills;
  return queue_built_ ? kQueue : kBills;
}

// For a teller without a built queue the alert tab is bills, which is not in the bar, so no tab
// carries the mark yet. With 2 unseen alerts on the sell tab, queue shows 2 as soon as it is
// built.
int RoleShellNotifier::alertMarkOf(const QString& tab) const {
  return tab == alert_tab() && active_tab() != tab ? unseen_alerts_ : 0;
}

QVariantList RoleShellNotifier::tabs() const {
  QVariantList out;
  for (const QString& name : bar_tabs()) {
    for (const TabLook& look : kTabLooks) {
      if (name != QLatin1String(look.name)) continue;
      out << QVariantMap{{QStringLiteral("name"), name},
                         {QStringLiteral("labelKey"), QString::fromLatin1(look.label_key)},
                         {QStringLiteral("glyph"), QString::fromLatin1(look.glyph)},
                         {QStringLiteral("badge"), name == kQueue ? queue_badge_ : 0},
                         {QStringLiteral("ringCount"), alertMarkOf(name)}};
    }
  }
  return out;
}

// To be called after any change that can move the active tab. The unseen count is settled before
// the signal, so the view never reads a stale mark.
void RoleShellNotifier::retab() {
  // The alert tab on screen shows every alert so far: nothing stays unseen.
  if (active_tab() == alert_tab()) unseen_alerts_ = 0;
  emit tabsChanged();
  if (QStringList reachable = reachable_tabs(); reachable != reachable_) {
    // Stored before the signal, so that a page built in response can come back into retab()
    // without the same list being announced twice.
    reachable_ = std::move(reachable);
    emit reachableTabsChanged();
  }
}

bool RoleShellNotifier::select(const QString& tab) {
  chosen_ = true;
  // Has to be read before selected_ is written, since active_tab() depends on it.
  const bool again = tab == active_tab();
  // Kept even when already active: a tap on the till while the lock shows nothing else is the
  // person's choice once the lock lifts.
  selected_ = tab;
  if (again) return true;
  retab();
  return false;
}

// Switches the tab before asking for the page, so the page goes onto a stack that is already
// active. Any name other than the two tested falls to the person's own tab: "sync" opens on
// settings for a teller and on me for a waiter.
QString RoleShellNotifier::openOwned(const QString& page) {
  QString owner;
  if (page == kOrders) {
    owner = kOrders;
  } else if (page == QStringLiteral("closeTill")) {
    owner = kTill;
  } else {
    owner = teller_ ? kSettings : kMe;
  }
  if (active_tab() != owner) select(owner);
  emit ownedPageRequested(page, owner);
  return owner;
}

void RoleShellNotifier::set_queue_segment(const QString& segment) {
  if (segment == queue_segment_) return;
  queue_segment_ = segment;
  emit queueSegmentChanged();
}

void RoleShellNotifier::viewIncoming() {
  chrome()->markIncomingSeen();
  // Cleared here and not left to retab(): before the queue is built a teller's alert tab is bills,
  // so moving to queue would not count as showing it.
  unseen_alerts_ = 0;
  if (teller_) {
    set_queue_segment(QStringLiteral("online"));
    // A queue tab already built shows its online segment, whatever segment it showed before.
    if (shared_ && queue_built_) queue::IncomingNotifier::of(*shared_)->setSegment(QStringLiteral("online"));
    selected_ = kQueue;
  } else {
    selected_ = kBills;
  }
  chosen_ = true;
  retab();
}

void RoleShellNotifier::chime() {
  ++chimes_;
  // An object created outside QML has no engine; the sound is then skipped, while the count and
  // the signal still go out.
  if (QQmlEngine* engine = qmlEngine(this)) frame::native_service<frame::Chime>(*engine).play(chime_sound());
  emit chimed();
}

void RoleShellNotifier::haptic() { Haptics::instance()->impact(); }

// A notify does everything: count, toast, chime, haptic and desktop notification. A ping only
// chimes, and whatever other kind the variant holds gives a haptic alone, so a new kind would land
// there unless it gets its own branch.
void RoleShellNotifier::handle_alert(const core_bridge::AlertCommand& command) {
  std::visit(
      [this](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, core_bridge::AlertNotify>) {
          // Seen at once while the alert tab is on screen.
          if (active_tab() != alert_tab()) ++unseen_alerts_;
          emit tabsChanged();
          // The toast's action is kept by the chrome, which may belong to someone else and outlive
          // this object, so it holds a guarded pointer.
          QPointer<RoleShellNotifier> self(this);
          chrome()->show_alert(c.title, c.body, [self] {
            if (self) self->viewIncoming();
          });
          chime();
          haptic();
          emit notificationRequested(c.title, c.body, c.tag);
        } else if constexpr (std::is_same_v<T, core_bridge::AlertPing>) {
          chime();
        } else {
          haptic();
        }
      },
      command);
}

void RoleShellNotifier::set_settings(settings::SettingsNotifier* settings) {
  if (settings == settings_) return;
  settings_ = settings;
  emit inputsChanged();
}

void RoleShellNotifier::set_order(order::OrderNotifier* order) {
  if (order == order_) return;
  disconnect(order_link_);
  order_ = order;
  emit inputsChanged();
  if (!order_) return;
  // Linked before ensure_init() so that a floor plan arriving during the start read is not missed;
  // the line after covers a notifier that had already read its plan.
  order_link_ = connect(order_, &order::OrderNotifier::changed, this, [this] { set_has_floor(order_->has_floor()); });
  set_has_floor(order_->has_floor());
  order_->ensure_init();
}

// The result tells whether the attempt was let through, not whether the user is out: the outcome
// arrives later in the callback.
bool RoleShellNotifier::signOut() {
  if (has_own_open_till_) {
    chrome()->showToast(tr_key(QStringLiteral("settings.sign_out_shift_open")), QStringLiteral("lock"),
                        QStringLiteral("danger"));
    return false;
  }
  settings::SettingsNotifier* routine = settings_;
  if (!routine && shell_) {
    if (!own_settings_) {
      own_settings_ = new settings::SettingsNotifier(shell_->core(), shared_, nullptr,
                                                     frame::system_wall_clock(), this);
    }
    routine = own_settings_;
  }
  if (!routine) return true;
  // Only the fallback notifier is fed from here; one handed in is left to its owner. The value is
  // false by now, as true was refused above.
  if (routine == own_settings_) routine->set_has_own_open_till(has_own_open_till_);
  QPointer<RoleShellNotifier> self(this);
  QPointer<settings::SettingsNotifier> from(routine);
  // Both objects may be gone when the answer comes. Success refreshes the shell, whose change then
  // brings the new role back through pull_from_shell(); failure shows the routine's own error, or
  // the generic text when there is none to read.
  frame::when(routine->sign_out(), [self, from](bool out) {
    if (!self) return;
    if (out) {
      if (self->shell_) self->shell_->refresh();
      return;
    }
    const QString text = from && from->error() ? from->error()->resolve(&tr_key) : tr_key(QStringLiteral("err.generic"));
    self->chrome()->showToast(text, QStringLiteral("exclamationmark.triangle"), QStringLiteral("danger"));
  });
  return true;
}

void RoleShellNotifier::requestReauth() {
  if (reauth_running_) return;
  if (outbox_ && !outbox_->online()) return;
  // Raised before the sheet is asked for, so that further ticks are dropped meanwhile. Only
  // finishReauth() lowers it, so the view has to call that however the sheet closes, dismissal
  // included.
  reauth_running_ = true;
  emit reauthRunningChanged();
  emit reauthSheetRequested();
}

void RoleShellNotifier::finishReauth(const QString& outcome) {
  if (outcome == QStringLiteral("resumed")) {
    if (outbox_) outbox_->refresh();
    chrome()->showToast(tr_key(QStringLiteral("chrome.sync_resumed")), QStringLiteral("checkmark.circle"),
                        QStringLiteral("success"));
  } else if (outcome == QStringLiteral("switchTeller")) {
    // signOut() would refuse while the till is open, so the person is taken to closing it first.
    if (has_own_open_till_) {
      openOwned(QStringLiteral("closeTill"));
    } else {
      signOut();
    }
  }
  // Lowered last and for every outcome, so a request raised by the steps above is still dropped.
  reauth_running_ = false;
  emit reauthRunningChanged();
}

// With no valid core the callback runs at once, before this returns, so a waiting page is still
// told to finish. A value that is not a function is ignored.
void RoleShellNotifier::pullFromServer(const QJSValue& done) {
  QJSValue callback = done;
  auto finish = [callback]() mutable {
    if (callback.isCallable()) callback.call();
  };
  if (!shared_ || !shared_->core().valid()) {
    finish();
    return;
  }
  frame::when(watch::pull_from_server(shared_->core(), *shared_->connectivity_pulse()),
              [self = QPointer<RoleShellNotifier>(this), finish]() mutable {
        // If this object went away during the pull, the script callback is not run.
        if (self) finish();
      });
}

}  // namespace velto::ui::shell
