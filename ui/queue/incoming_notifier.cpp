/*
 * Keeps a teller's online orders and open bills in step with the core and feeds them to two list
 * models. Reads and commands go out through frame::when; ticket replies reach the bills model
 * through set_tickets, while delivery lists and command answers both end in set_delivery. Sequence
 * counters decide which late replies still count, and busy_ pins an order's row while a status
 * command on it runs. Replies hold a QPointer to the notifier, since they may arrive after it is
 * destroyed. State that QML reads is announced by the single changed() signal, so a path that
 * alters it must end by emitting it.
 */
#include "queue/incoming_notifier.h"

#include <algorithm>
#include <chrono>

#include "core_bridge/gen/stubs.h"
#include "design_system/format.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/calls.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "queue/delivery_orders_model.h"
#include "queue/open_bills_model.h"
#include "queue/queue_rules.h"

namespace velto::ui::queue {

namespace api = core_bridge::api;
using core_bridge::DeliveryOrderView;
using core_bridge::DeliverySettingsView;
using core_bridge::FloorLayoutView;
using core_bridge::Reply;
using core_bridge::TicketView;
using core_bridge::UiText;
using core_bridge::VeltoError;

namespace {

// A bill's age is told in minutes.
constexpr auto kRetimePeriod = std::chrono::seconds(60);

// The statuses the order list is asked for. An order in any other status has to come from a
// command's answer or a single read.
const QString kStatuses = QStringLiteral("received,confirmed,preparing,ready,out_for_delivery");
const QString kOrderChanged = QStringLiteral("queue.order_changed");

// Failures that leave the rows on screen usable: the list reads report them to the connectivity
// watcher but set no error text for them.
bool stale_kind(const VeltoError& e) {
  return e.kind == VeltoError::Kind::Offline || e.kind == VeltoError::Kind::Transient;
}

// The status is compared only for a Server error. Callers answer a conflict by reading the order
// again instead of showing the error.
bool conflict(const VeltoError& e) { return e.kind == VeltoError::Kind::Server && e.status == 409; }

// A plain function, so that its address can be handed to UiText::resolve in errorText and
// noticeText.
QString tr_key(const QString& key) { return Texts::instance()->tr(key); }

// The tail of a toast: ref "A12" gives " · A12". A missing or empty ref gives nothing, so the
// toast does not end in a bare dot.
QString ref_suffix(const DeliveryOrderView& order) {
  if (!order.delivery_ref || order.delivery_ref->isEmpty()) return {};
  return QStringLiteral(" \u00B7 ") + *order.delivery_ref;
}

}  // namespace

// Offline, Transient and Forbidden keep the words of the error itself. Every other kind, a Server
// error for example, reads as the generic text.
UiText shown_error(const VeltoError& error) {
  const bool own_words = error.kind == VeltoError::Kind::Offline || error.kind == VeltoError::Kind::Transient ||
                         error.kind == VeltoError::Kind::Forbidden;
  return own_words ? UiText::of_error(error) : UiText::of_key(QStringLiteral("err.generic"));
}

QVariant OpenBillsModel::data(const QModelIndex& index, int role) const {
  // Views may ask with an invalid index or one past the end; both get an empty QVariant before
  // rows_ is touched.
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const TicketView& t = rows_[index.row()];
  // QHash::value gives an empty string for a table it does not know, so a bill shown before the
  // floor is read simply has no label yet.
  const QString label = t.table_id ? labels_.value(*t.table_id) : QString();
  switch (role) {
    case IdRole: return t.id;
    case TicketRole: return QVariant::fromValue(t);
    case Qt::DisplayRole:
    case TitleRole:
      // The first non-empty of table label, customer name and ticket ref wins, then the "no table"
      // words. A ticket with an unknown table and the customer "Sam" is titled "Sam" until its
      // label arrives.
      if (!label.isEmpty()) return label;
      if (t.customer_name && !t.customer_name->isEmpty()) return *t.customer_name;
      if (t.ticket_ref && !t.ticket_ref->isEmpty()) return *t.ticket_ref;
      return tr_key(QStringLiteral("queue.no_table"));
    case TableLabelRole: return label;
    // The ready flag outranks the status text here, in the pill and in the tone.
    case StatusRole: return t.ready ? QStringLiteral("ready") : t.status;
    case ReadyRole: return t.ready;
    case UnsyncedRole: return t.unsynced;
    case WaiterRole:
      return t.opened_by_name ? isolate(*t.opened_by_name) : QString();
    case StatusPillRole:
      // Unsynced is tested before ready, here and in ToneRole, so a bill that is both shows the
      // warning look. Keep the two in the same order or pill and tone will disagree.
      if (t.unsynced) {
        return QVariantMap{{QStringLiteral("label"), tr_key(QStringLiteral("waiter.queued"))},
                           {QStringLiteral("tone"), QStringLiteral("warning")},
                           {QStringLiteral("glyph"), QStringLiteral("wifiOff")}};
      }
      return QVariantMap{{QStringLiteral("label"),
                          tr_key(QStringLiteral("ticket.status.") + (t.ready ? QStringLiteral("ready") : t.status))},
                         {QStringLiteral("tone"), t.ready ? QStringLiteral("success") : QStringLiteral("accent")}};
    // Computed at each call from the time of opening, so the text ages without any row changing;
    // retime() is what makes views ask again.
    case OpenForRole: return elapsed_ ? elapsed_(t.opened_at) : QString();
    // Compared with the shown id and not with selected_, so the first row is marked when the
    // selected bill is no longer listed.
    case SelectedRole: return t.id == shown_selected();
    case OpenedAtRole: return t.opened_at;
    // The bill's total once there is a bill, else the ticket's subtotal.
    case TotalRole: return t.bill ? t.bill->total : t.subtotal;
    case ToneRole:
      if (t.unsynced) return QStringLiteral("warning");
      return t.ready ? QStringLiteral("success") : QStringLiteral("accent");
    default: return {};
  }
}

// QML delegates reach a role by these names, so a new role needs an entry here as well as a case
// in data().
QHash<int, QByteArray> OpenBillsModel::roleNames() const {
  return {{IdRole, "ticketId"}, {TicketRole, "ticket"},     {TitleRole, "title"},      {StatusRole, "status"},
          {ReadyRole, "ready"}, {UnsyncedRole, "unsynced"}, {WaiterRole, "waiter"},    {OpenedAtRole, "openedAt"},
          {TotalRole, "total"}, {ToneRole, "tone"},         {TableLabelRole, "tableLabel"},
          {StatusPillRole, "statusPill"}, {OpenForRole, "openFor"}, {SelectedRole, "selected"}};
}

// Worked out at each call, because selected_ may name a bill that has left. With rows a, b, c and
// b selected it gives b; once b leaves it gives a; with no rows it gives "".
QString OpenBillsModel::shown_selected() const {
  for (const TicketView& t : rows_) {
    if (t.id == selected_) return selected_;
  }
  return rows_.isEmpty() ? QString() : rows_.first().id;
}

void OpenBillsModel::retime() {
  // With no rows the last index would be -1, hence the test. Only OpenForRole is named, so views
  // need not read the other roles again.
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {OpenForRole});
}

// An id that is not listed is accepted too: the first row is then shown, and the id takes effect
// if a later apply finds it still held.
void OpenBillsModel::select(const QString& id) {
  const QString before = shown_selected();
  selected_ = id;
  shown_moved(before);
}

// Call it after a change with the shown id taken before that change. The whole range is signalled,
// since one row loses the mark and another gains it, and the old one may already be gone.
void OpenBillsModel::shown_moved(const QString& before) {
  if (shown_selected() == before) return;
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {SelectedRole});
  emit shownChanged();
}

// Takes the shown id before the rows change, pins it, replaces the rows and then compares. Taking
// it after apply_keyed would hide the move from shown_moved.
void OpenBillsModel::apply(const QList<TicketView>& next, const QHash<QString, QString>& labels) {
  const bool relabel = labels != labels_;
  labels_ = labels;
  const QString shown_before = shown_selected();
  // What was in view is the selection from now on, so that the first bill's place taken by a
  // newcomer does not move it.
  selected_ = shown_before;
  apply_keyed(rows_, settleable_tickets(next), [](const TicketView& t) { return t.id; });
  shown_moved(shown_before);
  // Labels live outside the tickets, so a ticket that has not changed may still need a new title.
  // No roles are named, which tells views to read them all.
  if (relabel && !rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

QVariant DeliveryOrdersModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const DeliveryOrderView& o = rows_[index.row()];
  switch (role) {
    case IdRole: return o.id;
    case OrderRole: return QVariant::fromValue(o);
    case RefRole: return o.delivery_ref.value_or(QString());
    case StatusRole: return o.status;
    case ChannelRole: return o.channel;
    case Qt::DisplayRole:
    case CustomerRole: return o.customer_name;
    case TotalRole: return o.total_minor;
    case CreatedAtRole: return o.created_at;
    case ToneRole: return delivery_tone(o.status);
    case StepRole: return online_step_target(o).value_or(QString());
    // Charging comes next only for an order that is still open and has no further step.
    case ChargesNextRole: return !o.is_closed && !online_step_target(o);
    case StatusPillRole:
      return QVariantMap{{QStringLiteral("label"), tr_key(QStringLiteral("delivery.status.") + o.status)},
                         {QStringLiteral("tone"), delivery_tone(o.status)}};
    // Joins the parts that exist: the channel always, then the payment label, then the ready time.
    // Without a payment label the line is "channel · ready time", with no empty slot between.
    case ChannelLineRole: {
      QStringList parts{tr_key(QStringLiteral("delivery.") + o.channel)};
      if (o.payment_label && !o.payment_label->isEmpty()) parts.append(*o.payment_label);
      if (const QString ready = ready_label(o); !ready.isEmpty()) parts.append(ready);
      return parts.join(QStringLiteral(" \u00B7 "));
    }
    case TimeRole: return clock_label(o.created_at);
    case ReadyLabelRole: return ready_label(o);
    case PrimaryLabelRole: {
      // Tested before the step, so a received order offers "accept" even when it also has a step
      // target.
      if (o.status == QLatin1String("received")) return tr_key(QStringLiteral("queue.accept"));
      const auto target = online_step_target(o);
      return target ? tr_key(QStringLiteral("delivery.action.") + *target) : tr_key(QStringLiteral("queue.charge"));
    }
    // As for the bills, this follows the shown id, which falls back to the first row.
    case SelectedRole: return o.id == shown_selected();
    default: return {};
  }
}

QHash<int, QByteArray> DeliveryOrdersModel::roleNames() const {
  return {{IdRole, "orderId"},     {OrderRole, "order"},       {RefRole, "ref"},       {StatusRole, "status"},
          {ChannelRole, "channel"}, {CustomerRole, "customerName"}, {TotalRole, "total"},
          {CreatedAtRole, "createdAt"}, {ToneRole, "tone"},    {StepRole, "stepTarget"},
          {ChargesNextRole, "chargesNext"}, {StatusPillRole, "statusPill"}, {ChannelLineRole, "channelLine"},
          {PrimaryLabelRole, "primaryLabel"}, {SelectedRole, "selected"}, {TimeRole, "clock"},
          {ReadyLabelRole, "readyLabel"}};
}

// The actual ready time wins over the expected one, so an order that has both reads "ready at" and
// not "ready by".
QString DeliveryOrdersModel::ready_label(const DeliveryOrderView& order) const {
  const auto labelled = [this](const char* key, const QString& at) {
    // A first-strong isolate: an Arabic clock ("11:45 \u0635") reads from the right like its words.
    return tr_key(QString::fromLatin1(key)) + u' ' + isolate(clock_label(at));
  };
  if (order.ready_at) return labelled("queue.ready_at", *order.ready_at);
  if (order.expected_ready_at) return labelled("queue.ready_by", *order.expected_ready_at);
  return {};
}

// The same rule as for the bills: the selected order while it is listed, else the first in sorted
// order, else "".
QString DeliveryOrdersModel::shown_selected() const {
  for (const DeliveryOrderView& o : rows_) {
    if (o.id == selected_) return selected_;
  }
  return rows_.isEmpty() ? QString() : rows_.first().id;
}

void DeliveryOrdersModel::select(const QString& id) {
  const QString before = shown_selected();
  selected_ = id;
  shown_moved(before);
}

// `before` must be the shown id from ahead of the change. When the shown order stays the same,
// nothing is signalled.
void DeliveryOrdersModel::shown_moved(const QString& before) {
  if (shown_selected() == before) return;
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {SelectedRole});
  emit shownChanged();
}

// Sorts a copy, then swaps the rows in around the pinned selection. The sort is stable, so orders
// with equal times keep the sequence they were read in.
void DeliveryOrdersModel::apply(const QList<DeliveryOrderView>& read_order) {
  QList<DeliveryOrderView> sorted = read_order;
  std::stable_sort(sorted.begin(), sorted.end(), [](const DeliveryOrderView& a, const DeliveryOrderView& b) {
    const bool ar = a.status == QLatin1String("received");
    const bool br = b.status == QLatin1String("received");
    // Status decides only when exactly one of the two is received; otherwise time does. Received
    // 12:05, preparing 11:50 and received 12:00 sort to received 12:00, received 12:05, preparing
    // 11:50.
    if (ar != br) return ar;
    return stamp_before(a.created_at, b.created_at);
  });
  const QString shown_before = shown_selected();
  // What was in view is the selection from now on, so that the first order's place taken by a
  // newcomer does not move it.
  selected_ = shown_before;
  apply_keyed(rows_, sorted, [](const DeliveryOrderView& o) { return o.id; });
  shown_moved(shown_before);
}

// Both models are made with this object as parent, so they are deleted with it and need no cleanup
// of their own.
IncomingNotifier::IncomingNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared), bills_(new OpenBillsModel(this)),
      orders_(new DeliveryOrdersModel(this)) {
  // The models hold no core handle; these callbacks lend them the core's formatting. A failed call
  // gives "", which the row shows as no text.
  bills_->set_elapsed([this](const QString& since) {
    const auto text = api::format_elapsed_since(core_, since);
    return text.ok() ? text.value() : QString();
  });
  orders_->set_clock([this](const QString& at) {
    const auto text = api::format_time(core_, at, core_bridge::CoreEnums::TimeStyle::Time);
    return text.ok() ? text.value() : QString();
  });
  // The rows' words, then the bills' lines and the orders as the core names them in the language
  // in force.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    bills_->relabel();
    orders_->relabel();
    reload();
    emit changed();
  });
}

// Gives one notifier for each SharedState, found again by object name among its direct children.
// The name must be set on the new one, or the next call would miss it and make a second. The
// SharedState is its parent and deletes it.
IncomingNotifier* IncomingNotifier::of(frame::SharedState& shared) {
  const QString name = QStringLiteral("incoming-notifier");
  if (auto* found = shared.findChild<IncomingNotifier*>(name, Qt::FindDirectChildrenOnly)) return found;
  auto* made = new IncomingNotifier(shared.core(), &shared, &shared);
  made->setObjectName(name);
  return made;
}

// A copy for QML keyed by table id; changing it does not touch labels_.
QVariantMap IncomingNotifier::qml_table_labels() const {
  QVariantMap out;
  for (auto it = labels_.begin(); it != labels_.end(); ++it) out.insert(it.key(), it.value());
  return out;
}

QVariantMap IncomingNotifier::qml_notices() const {
  QVariantMap out;
  for (auto it = notices_.begin(); it != notices_.end(); ++it) out.insert(it.key(), QVariant::fromValue(it.value()));
  return out;
}

// The qualified name is needed because this method hides the free function of the same name. It
// counts from the lists as held here, not from the models' rows.
int IncomingNotifier::queue_badge() const { return queue::queue_badge(open_tickets_, delivery_); }

// An empty segment keeps the current one. The segment is set before arm_retime, which depends on
// it. The three reads may answer in any sequence, since bills are applied with the labels known so
// far and again when labels arrive.
void IncomingNotifier::enter(const QString& segment) {
  if (!segment.isEmpty()) segment_ = segment;
  error_.reset();
  arm_retime();
  emit changed();
  loadDeliveryOrders();
  loadOpenTickets();
  loadFloorLabels();
}

// Reads the same three lists as enter(), but leaves the segment and the current error as they are.
void IncomingNotifier::reload() {
  loadDeliveryOrders();
  loadOpenTickets();
  loadFloorLabels();
}

// Switching reads nothing; it drops the old error and starts or stops the age timer. Choosing the
// current segment again changes nothing, so its error stays.
void IncomingNotifier::setSegment(const QString& segment) {
  if (segment == segment_) return;
  segment_ = segment;
  error_.reset();
  arm_retime();
  emit changed();
}

void IncomingNotifier::report(const VeltoError& error) const {
  if (shared_) shared_->connectivity_refresh()->report_error(error);
}

// Turns an error into text and, for Unauthenticated, asks for a new sign-in. The request goes out
// only while the core still holds a session; with none, the caller just gets the text.
UiText IncomingNotifier::fail(const VeltoError& error) {
  if (shared_ && error.kind == VeltoError::Kind::Unauthenticated) {
    const auto session = api::current_session(core_);
    if (session.ok() && session.value()) shared_->reauth_request()->bump();
  }
  return shown_error(error);
}

void IncomingNotifier::set_tickets(QList<TicketView> rows) {
  open_tickets_ = std::move(rows);
  bills_->apply(open_tickets_, labels_);
  // Must follow apply, since whether the timer runs depends on the model having rows.
  arm_retime();
}

// Keeps at most one timer, and only while the bills segment is open with rows in it. A
// retime_timer_ of 0 means none is running, so every path that ends one must zero it. It can be
// called at any time.
void IncomingNotifier::arm_retime() {
  const bool ticks = shared_ && segment_ == QStringLiteral("bills") && !bills_->rows().isEmpty();
  if (!ticks) {
    if (shared_ && retime_timer_) shared_->timers()->cancel(retime_timer_);
    retime_timer_ = 0;
    return;
  }
  // A running timer is left alone, so frequent reads do not keep pushing the next minute's update
  // away.
  if (retime_timer_) return;
  retime_timer_ = shared_->timers()->start(this, kRetimePeriod, [this] {
    // Zeroed before arm_retime, which would otherwise take the timer for a running one and start
    // no next round.
    retime_timer_ = 0;
    bills_->retime();
    arm_retime();
  });
}

// delivery_ keeps the list as given, while the model sorts its own copy; code that looks up orders
// here must not count on a sorted list.
void IncomingNotifier::set_delivery(QList<DeliveryOrderView> rows) {
  delivery_ = std::move(rows);
  orders_->apply(delivery_);
}

void IncomingNotifier::loadOpenTickets() {
  const quint64 read = ++ticket_seq_;
  frame::when(api::list_open_tickets(core_),
              [self = QPointer<IncomingNotifier>(this), read](Reply<QList<TicketView>> reply) {
        // With reads 4 and 5 under way, ticket_seq_ is 5, so the reply to 4 is dropped whenever it
        // comes and cannot put older bills back.
        if (!self || read != self->ticket_seq_) return;
        if (reply.ok()) {
          self->set_tickets(reply.value());
        } else if (const VeltoError* error = reply.error()) {
          self->report(*error);
          // Offline and Transient failures leave the bills standing with no error text; other
          // kinds set one.
          if (!stale_kind(*error)) self->error_ = self->fail(*error);
        } else {
          self->error_ = UiText::of_key(QStringLiteral("err.generic"));
        }
        // Set after a failed read as well: it says that a read has ended, not that bills were
        // found.
        self->tickets_loaded_ = true;
        emit self->changed();
      });
}

void IncomingNotifier::loadDeliveryOrders() { read_delivery({}); }

// The drawer tick and saleReread wait for the read to end, whether it succeeded, failed or was
// overtaken, so listeners act after the order list has been dealt with.
void IncomingNotifier::reloadAfterSale() {
  read_delivery([self = QPointer<IncomingNotifier>(this)] {
    if (!self) return;
    if (self->shared_) self->shared_->ticks()->drawer()->bump();
    emit self->saleReread();
  });
}

// Uses two counters. delivery_seq_ moves with each read and with each replace(), and decides
// whether a reply's rows count. delivery_latest_ moves with reads only, and decides who ends the
// loading flag. `after` runs once the reply is handled, on success and failure alike.
void IncomingNotifier::read_delivery(std::function<void()> after) {
  const quint64 read = ++delivery_seq_;
  delivery_latest_ = read;
  loading_delivery_ = true;
  emit changed();
  frame::when(api::list_delivery_orders(core_, kStatuses), [self = QPointer<IncomingNotifier>(this), read,
                                     after = std::move(after)](Reply<QList<DeliveryOrderView>> reply) {
        if (!self) return;
        // Say read 7 is under way and a command's answer moves delivery_seq_ to 8. Reply 7 is
        // discarded, but delivery_latest_ is still 7, so it ends the flag. Had read 9 started
        // meanwhile, reply 7 would leave the flag to it.
        if (read != self->delivery_seq_) {
          // Overtaken by a later read or by a command's order: only the latest read ends the flag.
          if (read == self->delivery_latest_) {
            self->loading_delivery_ = false;
            emit self->changed();
          }
          // Run although the rows were discarded, because resolve_conflict waits on it to finish
          // its command.
          if (after) after();
          return;
        }
        self->loading_delivery_ = false;
        if (reply.ok()) {
          const QList<DeliveryOrderView>& list = reply.value();
          // Notices are carried over only for orders in this read, so those of orders that have
          // left do not pile up.
          QHash<QString, UiText> kept;
          for (const DeliveryOrderView& o : list) {
            if (self->notices_.contains(o.id)) kept.insert(o.id, self->notices_.value(o.id));
          }
          self->notices_ = kept;
          self->set_delivery(self->holding_busy(list));
          self->error_.reset();
          self->online_stale_ = false;
        } else if (const VeltoError* error = reply.error()) {
          const bool stale = stale_kind(*error);
          // On a stale failure the rows stay as they were and this flag marks them as old; the
          // next successful read lowers it.
          self->online_stale_ = stale;
          if (stale) {
            self->error_.reset();
            self->report(*error);
          } else {
            self->error_ = self->fail(*error);
          }
        } else {
          self->error_ = UiText::of_key(QStringLiteral("err.generic"));
        }
        emit self->changed();
        self->load_settings();
        if (after) after();
      });
}

// Refreshes the settings behind the prep choices and the default that finish_accept subtracts.
void IncomingNotifier::load_settings() {
  frame::when(api::delivery_settings(core_),
              [self = QPointer<IncomingNotifier>(this)](Reply<DeliverySettingsView> reply) {
                                       // A failed read keeps the settings read before.
                                       if (!self || !reply.ok()) return;
                                       self->settings_ = reply.value();
                                       emit self->changed();
                                     });
}

// Empty until the settings have been read once, as the choices are built around the branch's prep
// time.
QVariantList IncomingNotifier::qml_prep_choices() const {
  QVariantList out;
  if (!settings_) return out;
  for (int minutes : prep_choices(static_cast<int>(settings_->prep_time_minutes))) out.append(minutes);
  return out;
}

// Merges a read with the rows held for running commands. With b busy and held as preparing, a read
// of a, b (ready) gives a, b (preparing); a read of a alone also gives a, b. It compares against
// delivery_, so it must run before set_delivery replaces that list.
QList<DeliveryOrderView> IncomingNotifier::holding_busy(const QList<DeliveryOrderView>& read) const {
  if (busy_.isEmpty()) return read;
  auto current = [this](const QString& id) -> const DeliveryOrderView* {
    for (const DeliveryOrderView& o : delivery_) {
      if (o.id == id) return &o;
    }
    return nullptr;
  };
  QList<DeliveryOrderView> out;
  QStringList seen;
  for (const DeliveryOrderView& o : read) {
    const DeliveryOrderView* held = busy_.contains(o.id) ? current(o.id) : nullptr;
    out.append(held ? *held : o);
    seen.append(o.id);
  }
  // A busy order the read no longer lists is added at the end, so its row does not vanish in
  // mid-command; the model's sort then places it.
  for (const QString& id : busy_) {
    if (seen.contains(id)) continue;
    if (const DeliveryOrderView* held = current(id)) out.append(*held);
  }
  return out;
}

void IncomingNotifier::loadFloorLabels() {
  frame::when(api::floor_layout(core_), [self = QPointer<IncomingNotifier>(this)](Reply<FloorLayoutView> reply) {
                                  if (!self) return;
                                  if (!reply.ok()) {
                                    // A failed read is reported, and the labels from an earlier
                                    // read stay in use.
                                    if (const VeltoError* error = reply.error()) self->report(*error);
                                    return;
                                  }
                                  QHash<QString, QString> labels;
                                  for (const auto& table : reply.value().tables) labels.insert(table.id, table.label);
                                  self->labels_ = labels;
                                  self->has_floor_ = !reply.value().tables.isEmpty();
                                  // The bills may have arrived first, so the tickets already held
                                  // are applied again to pick up their labels.
                                  self->bills_->apply(self->open_tickets_, self->labels_);
                                  emit self->changed();
                                });
}

// Starting a command clears the old error. Ending one leaves error_ alone, because run_step sets
// it just before calling this. An id is held at most once.
void IncomingNotifier::set_busy(const QString& id, bool on) {
  if (on) {
    if (!busy_.contains(id)) busy_.append(id);
    error_.reset();
  } else {
    busy_.removeAll(id);
  }
  emit changed();
}

// Puts one order from a command or a single read into the list: closed removes it and its notice,
// known overwrites, unknown is added. It does not emit changed(), so the caller must.
void IncomingNotifier::replace(const DeliveryOrderView& order) {
  ++delivery_seq_;  // a read started before this answer is stale now
  QList<DeliveryOrderView> rows = delivery_;
  // The non-const begin() detaches the copied list before `at` is taken, so writing through `at`
  // does not reach delivery_.
  auto at = std::find_if(rows.begin(), rows.end(), [&](const DeliveryOrderView& o) { return o.id == order.id; });
  if (order.is_closed) {
    if (at != rows.end()) rows.erase(at);
    notices_.remove(order.id);
  } else if (at != rows.end()) {
    *at = order;
  } else {
    rows.append(order);
  }
  set_delivery(rows);
}

// A negative ready_in means that no time was chosen, and finish_accept then asks for no extra
// minutes.
void IncomingNotifier::acceptDelivery(const QString& order_id, int ready_in) {
  run_step(order_id, QStringLiteral("confirmed"), ready_in, true);
}

void IncomingNotifier::stepDelivery(const QString& order_id, const QString& target) {
  run_step(order_id, target, -1, false);
}

// Allows one status command at a time for an order, while other orders can run theirs alongside.
// Every reply path must end in set_busy(order_id, false), directly or through a callback, or the
// order would stay locked.
void IncomingNotifier::run_step(const QString& order_id, const QString& target, int ready_in, bool accept) {
  if (busy_.contains(order_id)) return;
  // Marked before the call goes out, so a list read that answers meanwhile keeps this row as it
  // was.
  set_busy(order_id, true);
  frame::when(api::delivery_set_status(core_, order_id, target),
              [self = QPointer<IncomingNotifier>(this), order_id, target, ready_in, accept](Reply<DeliveryOrderView> reply) {
              if (!self) return;
              if (reply.ok()) {
                if (accept) {
                  // The order stays busy here: accepting may need a second call, and finish_accept
                  // releases it.
                  self->finish_accept(order_id, reply.value(), ready_in);
                  return;
                }
                self->replace(reply.value());
                self->set_busy(order_id, false);
                return;
              }
              const VeltoError* error = reply.error();
              if (error && conflict(*error)) {
                self->resolve_conflict(order_id, target, [self, order_id] {
                  if (self) self->set_busy(order_id, false);
                });
                return;
              }
              if (error) {
                self->report(*error);
                self->error_ = self->fail(*error);
              } else {
                self->error_ = UiText::of_key(QStringLiteral("err.generic"));
              }
              self->set_busy(order_id, false);
            });
}

// Second half of an accept: asks for extra prep time if needed, then puts the order in the list,
// shows the toast and releases it. `done` is the shared ending of all paths.
void IncomingNotifier::finish_accept(const QString& order_id, const DeliveryOrderView& confirmed, int ready_in) {
  auto done = [self = QPointer<IncomingNotifier>(this), order_id](const DeliveryOrderView& order) {
    if (!self) return;
    self->replace(order);
    AppToastNotifier::instance()->show(tr_key(QStringLiteral("queue.accepted")) + ref_suffix(order),
                                       QStringLiteral("checkmark.circle"), QStringLiteral("success"),
                                       AppToastNotifier::Options{});
    self->set_busy(order_id, false);
  };
  // Only the minutes beyond the branch's default are asked for, never the whole time.
  const qint64 extra = ready_in >= 0 && settings_ ? ready_in - settings_->prep_time_minutes : 0;
  // With a default of 20, a choice of 30 gives 10 extra minutes, while 15 gives -5 and needs no
  // call. Without settings extra is 0. The test also keeps a negative number from wrapping in the
  // quint32 cast below.
  if (extra <= 0) {
    done(confirmed);
    return;
  }
  frame::when(api::delivery_set_prep_time(core_, order_id, static_cast<quint32>(extra)),
              [self = QPointer<IncomingNotifier>(this), order_id, confirmed,
                                     done](Reply<DeliveryOrderView> reply) {
        if (!self) return;
        if (reply.ok()) {
          done(reply.value());
          return;
        }
        // The order stays confirmed; the missing ready-in time shows on it.
        const VeltoError* error = reply.error();
        if (error) self->report(*error);
        // Stored before done(), whose set_busy emits the changed() that makes the notice show.
        self->notices_.insert(order_id, error ? self->fail(*error) : UiText::of_key(QStringLiteral("err.generic")));
        done(confirmed);
      });
}

// Both commands come here after a 409. `target` is the status that was wanted; a cancel passes
// none and so always leaves a notice. `done` runs after either read and must release whatever the
// caller holds.
void IncomingNotifier::resolve_conflict(const QString& order_id, const std::optional<QString>& target,
                                        std::function<void()> done) {
  // The order moved under us: read it again and tell the teller, unless it already stands where
  // the command wanted it.
  frame::when(api::delivery_order_detail(core_, order_id), [self = QPointer<IncomingNotifier>(this), order_id, target,
                                     done = std::move(done)](Reply<DeliveryOrderView> reply) {
        if (!self) return;
        if (reply.ok()) {
          self->replace(reply.value());
          // The notice follows replace(), which removes the notice of a closed order. If the
          // wanted status was confirmed and the order already reads confirmed, none is added.
          if (!target || reply.value().status != *target) self->notices_.insert(order_id, UiText::of_key(kOrderChanged));
          emit self->changed();
          done();
          return;
        }
        if (const VeltoError* error = reply.error()) self->report(*error);
        // The order could not be read alone: the whole list instead (the order's row no longer
        // held, so the read shows where it stands), and the notice stands.
        self->busy_.removeAll(order_id);
        // The notice goes in after the read, because a successful read keeps notices only for
        // orders it lists and would drop one set earlier for an order that has left.
        self->read_delivery([self, order_id, done] {
          if (!self) return;
          self->notices_.insert(order_id, UiText::of_key(kOrderChanged));
          emit self->changed();
          done();
        });
      });
}

// A blank reason is sent as none. Declining always asks for the stock to be restored and shows a
// toast; cancelDelivery leaves the first to its caller and shows no toast.
void IncomingNotifier::declineDelivery(const QString& order_id, const QString& reason) {
  const QString trimmed = reason.trimmed();
  run_cancel(order_id, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), true,
             tr_key(QStringLiteral("queue.declined")));
}

void IncomingNotifier::cancelDelivery(const QString& order_id, const QString& reason, bool restore_inventory) {
  const QString trimmed = reason.trimmed();
  run_cancel(order_id, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), restore_inventory,
             std::nullopt);
}

// Shared by decline and cancel. It raises is_busy_, one flag for the whole notifier, and does not
// add the order to busy_. Every reply path goes through `end`.
void IncomingNotifier::run_cancel(const QString& order_id, const std::optional<QString>& reason, bool restore,
                                  const std::optional<QString>& toast) {
  is_busy_ = true;
  error_.reset();
  emit changed();
  frame::when(api::delivery_cancel(core_, order_id, reason, restore),
              [self = QPointer<IncomingNotifier>(this), order_id, toast](Reply<DeliveryOrderView> reply) {
              if (!self) return;
              // Lowers the flag before cancelEnded, so a listener finds the notifier idle. The
              // pointer is checked again because a conflict runs this after a further read.
              auto end = [self, order_id](bool closed) {
                if (!self) return;
                self->is_busy_ = false;
                emit self->changed();
                emit self->cancelEnded(order_id, closed);
              };
              if (reply.ok()) {
                self->replace(reply.value());
                if (toast) {
                  AppToastNotifier::instance()->show(*toast + ref_suffix(reply.value()), QStringLiteral("xmark.circle"),
                                                     QStringLiteral("neutral"), AppToastNotifier::Options{});
                }
                end(true);
                return;
              }
              const VeltoError* error = reply.error();
              if (error && conflict(*error)) {
                // A conflict also ends with true, once the order has been read again; only other
                // failures end with false and leave an error text.
                self->resolve_conflict(order_id, std::nullopt, [end] { end(true); });
                return;
              }
              if (error) self->report(*error);
              self->error_ = error ? self->fail(*error) : UiText::of_key(QStringLiteral("err.generic"));
              end(false);
            });
}

// Steps auto to open, open to closed, and closed or any unknown mode to auto. The reply carries
// the full settings, so no separate read follows.
void IncomingNotifier::cycleAccepting(const QString& channel, const QString& mode) {
  const QString next = mode == QLatin1String("auto")   ? QStringLiteral("open")
                       : mode == QLatin1String("open") ? QStringLiteral("closed")
                                                       : QStringLiteral("auto");
  is_busy_ = true;
  error_.reset();
  emit changed();
  frame::when(api::delivery_set_accepting(core_, channel, next),
              [self = QPointer<IncomingNotifier>(this)](Reply<DeliverySettingsView> reply) {
        if (!self) return;
        if (reply.ok()) {
          self->settings_ = reply.value();
        } else {
          const VeltoError* error = reply.error();
          if (error) self->report(*error);
          self->error_ = error ? self->fail(*error) : UiText::of_key(QStringLiteral("err.generic"));
        }
        self->is_busy_ = false;
        emit self->changed();
      });
}

// Reads one order for whoever asked, without touching the list. The answer comes by signal with
// the id, so listeners can match it: either the order or the error text is set, and the other is
// an invalid QVariant.
void IncomingNotifier::readOrder(const QString& order_id) {
  frame::when(api::delivery_order_detail(core_, order_id),
              [self = QPointer<IncomingNotifier>(this), order_id](Reply<DeliveryOrderView> reply) {
        if (!self) return;
        if (reply.ok()) {
          emit self->orderRead(order_id, QVariant::fromValue(reply.value()), QVariant());
          return;
        }
        const VeltoError* error = reply.error();
        if (error) self->report(*error);
        const UiText text = error ? self->fail(*error) : UiText::of_key(QStringLiteral("err.generic"));
        emit self->orderRead(order_id, QVariant(), QVariant::fromValue(text));
      });
}

void IncomingNotifier::clearNotice(const QString& order_id) {
  // remove() returns how many entries went, so clearing an absent notice wakes no bindings.
  if (notices_.remove(order_id) > 0) emit changed();
}

// Errors are kept as UiText and put into words at each call, so a language change alters a message
// already on screen.
QString IncomingNotifier::errorText() const { return error_ ? error_->resolve(&tr_key) : QString(); }

QString IncomingNotifier::noticeText(const QString& order_id) const {
  const auto it = notices_.find(order_id);
  return it == notices_.end() ? QString() : it->resolve(&tr_key);
}

// Emits only when there was an error to clear.
void IncomingNotifier::clearError() {
  if (!error_) return;
  error_.reset();
  emit changed();
}

}  // namespace velto::ui::queue
