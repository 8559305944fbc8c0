// The change stream's road, beside the least Qt does for the same hand-over:
//   - 10,000 change lists posted from a core thread through the core's port sink (the list
//     encoded, the poster's copy, the UI's router queuing it to the GUI thread) and decoded into
//     the ChangeStream's `changed` signal;
//   - the same 10,000 lists, as QStringLists, handed to the GUI thread by a bare queued
//     QMetaObject::invokeMethod.
// Both count the lists on the GUI thread and end when all have arrived. The core's side of the
// bridge is linked into this program; the UI's router is the one init sets up, registered as the
// poster of that linked core (the loaded libvelto_core.so is only there for init's checks).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include "core/bridge/port_sinks.h"
#include "core/bridge/stream_sink.h"
#include "core/include/velto_core.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/streams.h"

namespace {

using namespace velto::ui::core_bridge;

constexpr int kLists = 10'000;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

void set_up_router() {
  static const bool ready = [] {
    must(!CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH)), "loading libvelto_core.so");
    core_set_reply_poster(CoreBridge::reply_poster(), &CoreBridge::instance());  // the linked core's poster
    return true;
  }();
  (void)ready;
}

// A burst's batch as the forwarder sends it (four views).
std::vector<std::string> core_list(int i) {
  return {"open_tickets", "orders", "outbox", i % 2 == 0 ? "tills" : "sync"};
}
QStringList qt_list(int i) {
  return {QStringLiteral("open_tickets"), QStringLiteral("orders"), QStringLiteral("outbox"),
          i % 2 == 0 ? QStringLiteral("tills") : QStringLiteral("sync")};
}

void BM_ChangeListsThroughThePortSink(benchmark::State& state) {
  set_up_router();
  for (auto _ : state) {
    ChangeStream stream;
    int received = 0;
    qsizetype names = 0;
    QObject::connect(&stream, &ChangeStream::changed, [&](const QStringList& views) {
      ++received;
      names += views.size();
    });
    stream.listen();
    const auto port = velto::bridge::parse_port_text(stream.sink_text().toStdString());
    must(port.has_value(), "the stream's port");
    std::thread core([port = *port] {
      velto::bridge::PortStringListSink sink(
          velto::bridge::Sink<std::vector<std::string>>(std::make_shared<velto::bridge::StreamPort>(port)));
      for (int i = 0; i < kLists; ++i) {
        if (!sink.post(core_list(i))) return;
      }
    });
    while (received < kLists) QCoreApplication::processEvents(QEventLoop::AllEvents);
    core.join();
    if (names != 4 * kLists) state.SkipWithError("lists lost");
    QCoreApplication::processEvents();  // the end of the stream
  }
  state.SetItemsProcessed(state.iterations() * kLists);
}
BENCHMARK(BM_ChangeListsThroughThePortSink)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeListsByQueuedInvoke(benchmark::State& state) {
  for (auto _ : state) {
    QObject receiver;
    int received = 0;
    qsizetype names = 0;
    std::thread core([&receiver, &received, &names] {
      for (int i = 0; i < kLists; ++i) {
        QMetaObject::invokeMethod(
            &receiver,
            [&received, &names, views = qt_list(i)] {
              ++received;
              names += views.size();
            },
            Qt::QueuedConnection);
      }
    });
    while (received < kLists) QCoreApplication::processEvents(QEventLoop::AllEvents);
    core.join();
    if (names != 4 * kLists) state.SkipWithError("lists lost");
  }
  state.SetItemsProcessed(state.iterations() * kLists);
}
BENCHMARK(BM_ChangeListsByQueuedInvoke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  core_set_reply_poster(nullptr, nullptr);
  return 0;
}
