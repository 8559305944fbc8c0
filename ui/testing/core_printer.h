// The terminal's network printer reached through the core's own send (send_to_printer), at a
// printer sink on 127.0.0.1: what the real-core tests of the screens print on, as the watchers
// reach a printer.
//
//   PrinterSink sink;
//   auto printer = std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port()));
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <utility>

#include "checkout/chit_printing.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/reply.h"

namespace velto::ui::testing {

class CorePrinter final : public checkout::ReceiptPrinter {
 public:
  CorePrinter(core_bridge::CoreHandle core, quint16 port) : core_(std::move(core)), port_(port) {}
  std::shared_ptr<checkout::PrinterLink> open() override { return std::make_shared<Link>(core_, port_); }

 private:
  struct Link final : checkout::PrinterLink {
    Link(core_bridge::CoreHandle core, quint16 port) : core(std::move(core)), port(port) {}
    QFuture<bool> send(const QByteArray& bytes) override {
      return core_bridge::api::send_to_printer(core, QStringLiteral("127.0.0.1"), port, bytes)
          .then([](const core_bridge::Reply<core_bridge::Unit>& r) { return r.ok(); });
    }
    core_bridge::CoreHandle core;
    quint16 port;
  };
  core_bridge::CoreHandle core_;
  quint16 port_;
};

}  // namespace velto::ui::testing
