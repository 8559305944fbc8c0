/*
 * Fetches the sales figures of the chosen period and holds the period, figures, loading flag and
 * error as one state announced by changed(). load(), apply(), a newly handed shared state and a
 * language change end in read(), which takes an answer only if no later read has started. The
 * picker methods ask the core directly and leave that state alone.
 */
#include "settings/metrics_notifier.h"

#include "core_bridge/gen/stubs.h"
#include "design_system/texts.h"
#include "frame/calls.h"

namespace velto::ui::settings {

using core_bridge::PosMetricsView;
using core_bridge::Reply;
using core_bridge::UiText;

MetricsNotifier::MetricsNotifier(QObject* parent) : QObject(parent) { follow_language(); }

MetricsNotifier::MetricsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent)
    : QObject(parent), core_(std::move(core)), shared_(shared) {
  follow_language();
  // The first changed() fires before a caller can connect, so the caller learns of the running
  // read from loading().
  read();
}

void MetricsNotifier::follow_language() {
  // The window's label, the tenders' labels, the notes and the items' names are the core's words.
  connect(Texts::instance(), &Texts::revisionChanged, this, [this] {
    // A notifier made from QML has no core until its state is handed over, so a language change
    // before that asks nothing.
    if (core().valid()) read();
  });
}

void MetricsNotifier::set_shared(frame::SharedState* shared) {
  if (shared_ == shared) return;
  shared_ = shared;
  emit sharedChanged();
  read();
}

void MetricsNotifier::load(const QString& preset, const QString& from, const QString& to) {
  // With "custom" from 2026-01-01 to 2026-01-31 in force, passing only a last day of 2026-02-10
  // moves the end and keeps the rest.
  if (!preset.isEmpty()) preset_ = preset;
  if (!from.isEmpty()) from_ = from;
  if (!to.isEmpty()) to_ = to;
  read();
}

void MetricsNotifier::apply(const QString& preset, const QString& from, const QString& to) {
  // Empty values overwrite too, so days left out here are forgotten, unlike in load().
  preset_ = preset;
  from_ = from;
  to_ = to;
  read();
}

QVariantMap MetricsNotifier::window() const {
  // The stored days outlive load("today"); they are hidden here and count again after
  // load("custom").
  const bool custom = preset_ == QStringLiteral("custom");
  return {{QStringLiteral("preset"), preset_},
          {QStringLiteral("from"), custom ? from_ : QString()},
          {QStringLiteral("to"), custom ? to_ : QString()}};
}

QVariantMap MetricsNotifier::pickerChrome() const {
  const auto chrome = core_bridge::api::date_picker_chrome(core());
  if (!chrome.ok()) return {};
  const core_bridge::DatePickerChromeView& c = chrome.value();
  return {{QStringLiteral("today"), c.today},
          {QStringLiteral("firstWeekday"), c.first_weekday},
          {QStringLiteral("weekdayNames"), QStringList(c.weekday_labels)},
          {QStringLiteral("monthNames"), QStringList(c.month_names)},
          {QStringLiteral("shortMonthNames"), QStringList(c.month_labels)}};
}

QVariantList MetricsNotifier::pickerPresets() const {
  QVariantList out;
  const auto presets = core_bridge::api::pos_metrics_presets(core());
  if (!presets.ok()) return out;
  for (const auto& p : presets.value()) {
    out.append(QVariantMap{{QStringLiteral("id"), p.key}, {QStringLiteral("label"), p.label}});
  }
  return out;
}

void MetricsNotifier::read() {
  const std::uint64_t read = ++reads_;
  // Announced before the request goes out, so listeners see the loading state ahead of its result;
  // data_ is left as it was.
  loading_ = true;
  error_.reset();
  emit changed();
  const bool custom = preset_ == QStringLiteral("custom");
  const std::optional<QString> from = custom ? std::optional<QString>(from_) : std::nullopt;
  const std::optional<QString> to = custom ? std::optional<QString>(to_) : std::nullopt;
  QPointer<MetricsNotifier> self(this);
  frame::when(core_bridge::api::pos_metrics(core(), preset_, from, to), [self, read](Reply<PosMetricsView> reply) {
        // A superseded answer leaves loading_ true, because the later read is the one that clears
        // it.
        if (!self || read != self->reads_) return;
        self->loading_ = false;
        if (reply.ok()) {
          self->data_ = reply.value();
        } else if (const core_bridge::VeltoError* error = reply.error()) {
          if (self->shared_) self->shared_->connectivity_refresh()->report_error(*error);
          self->error_ = UiText::of_error(*error);
        } else {
          // A failure that carries no error object still needs a text to show.
          self->error_ = UiText::of_key(QStringLiteral("err.generic"));
        }
        emit self->changed();
      });
}

}  // namespace velto::ui::settings
