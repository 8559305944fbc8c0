// The 60-second redraw and the ticket tick's reload, shared by the bill models.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::floor {

class BillWatch : public QObject {
  Q_OBJECT
 public:
  explicit BillWatch(QObject* parent = nullptr) : QObject(parent) {}
  ~BillWatch() override;
  // Watches `shared` (none: stops); `redraw` runs on its facts' changes, the minute and the language.
  void watch(frame::SharedState* shared, std::function<void()> redraw);
  frame::SharedState* shared() const { return shared_; }

 private:
  void arm();
  QPointer<frame::SharedState> shared_;
  QPointer<frame::TimerSource> timers_;
  std::uint64_t timer_ = 0;
  std::function<void()> redraw_;
  QList<QMetaObject::Connection> links_;
};

}  // namespace velto::ui::floor
