#include "frame/menu_built.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "core_bridge/gen/stubs.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::frame {

namespace {

// How long a screen waits for the menu's build before it asks anyway (a build that failed never
// publishes "menu"; the screen then shows what the calls answer, as it always did).
constexpr std::chrono::milliseconds kMenuWait{3000};

}  // namespace

bool menu_built(const core_bridge::CoreHandle& core) {
  const auto ready = core_bridge::api::menu_ready(core);
  return !ready.ok() || ready.value();
}

void after_menu_built(const core_bridge::CoreHandle& core, SharedState& shared, QObject* owner,
                      std::function<void()> step) {
  struct Wait {
    QMetaObject::Connection link;
    std::uint64_t timer = 0;
    std::function<void()> step;
    QPointer<TimerSource> timers;
  };
  auto wait = std::make_shared<Wait>();
  wait->step = std::move(step);
  wait->timers = shared.timers();
  const auto run = [wait] {
    if (!wait->step) return;  // ran already
    const std::function<void()> step = std::move(wait->step);
    wait->step = nullptr;
    QObject::disconnect(wait->link);
    if (wait->timers) wait->timers->cancel(wait->timer);
    step();
  };
  wait->link = QObject::connect(shared.ticks()->menu(), &TickNotifier::changed, owner, [core, run] {
    if (menu_built(core)) run();
  });
  wait->timer = wait->timers->start(owner, kMenuWait, run);
}

bool when_menu_built(const core_bridge::CoreHandle& core, SharedState* shared, QObject* owner,
                     std::function<void()> step) {
  if (shared == nullptr || menu_built(core)) {
    step();
    return true;
  }
  after_menu_built(core, *shared, owner, std::move(step));
  return false;
}

}  // namespace velto::ui::frame
