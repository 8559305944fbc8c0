// The checkout's tests on the scripted fake core: a signed-in teller, function numbers, a printer
// whose sends the test answers, and the frame's manual timers.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>

#include <deque>
#include <memory>
#include <vector>

#include "checkout/chit_printing.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_core_start.h"
#include "frame/timer_source.h"
#include "scripted_core.h"
#include "ui_test_support.h"

namespace velto::ui::checkout::testing {

namespace fn = core_bridge::fn;

using ::velto::ui::testing::ok;

using ::velto::ui::QmlWarnings;

// A discount of the catalog named by its id, active unless told.
inline core_bridge::DiscountView discount_of(const QString& id, const QString& type, double value, bool active = true) {
  core_bridge::DiscountView d;
  d.id = id;
  d.name = id;
  d.dtype = type;
  d.value = value;
  d.is_active = active;
  return d;
}

// The kick bytes the tests script the fake core with (the real core's for the epson brand).
inline const QByteArray kKick = QByteArray::fromHex("1b700019fa");

inline core_bridge::SessionSnapshot teller(const QString& currency = QStringLiteral("EGP")) {
  core_bridge::SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = QStringLiteral("Sara Adel");
  s.currency_code = currency;
  return s;
}

// A printer whose transport is open while `bound`; each send is kept, answered at once with
// `accepts` unless `manual`, then by `answer` in the order sent.
class ScriptedPrinter final : public ReceiptPrinter {
 public:
  class Link final : public PrinterLink {
   public:
    explicit Link(ScriptedPrinter* printer) : printer_(printer) {}
    QFuture<bool> send(const QByteArray& bytes) override {
      printer_->sent.push_back(bytes);
      auto promise = std::make_shared<QPromise<bool>>();
      promise->start();
      QFuture<bool> out = promise->future();
      if (printer_->manual) {
        printer_->waiting.push_back(promise);
      } else {
        promise->addResult(printer_->accepts);
        promise->finish();
      }
      return out;
    }

   private:
    ScriptedPrinter* printer_;
  };

  std::shared_ptr<PrinterLink> open() override {
    ++opens;
    return bound ? std::make_shared<Link>(this) : nullptr;
  }
  void answer(bool handed_over) {
    auto promise = waiting.front();
    waiting.pop_front();
    promise->addResult(handed_over);
    promise->finish();
  }

  bool bound = true, accepts = true, manual = false;
  int opens = 0;
  std::vector<QByteArray> sent;
  std::deque<std::shared_ptr<QPromise<bool>>> waiting;
};

class CheckoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(teller()));
    scripted.answer(fn::device_config, core_bridge::DeviceConfigView{});
    scripted.answer(fn::cash_drawer_kick, kKick);
  }
  void TearDown() override {
    settle();
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  template <class T>
  static std::optional<T> result_of(const QFuture<T>& f) {
    settle();
    if (!f.isFinished() || f.resultCount() == 0) return std::nullopt;
    return f.result();
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::ManualTimerSource timers;
  std::shared_ptr<ScriptedPrinter> printer = std::make_shared<ScriptedPrinter>();
};

}  // namespace velto::ui::checkout::testing
