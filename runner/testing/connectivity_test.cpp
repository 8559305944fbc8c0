#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "first_frame.h"
#include "native/linux_services.h"

namespace velto::runner::native {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

const std::string kNoBackend =
    "velto: the connectivity service did not start (no network information backend could be loaded); "
    "the app goes on without it\n";

// The watch's backend load against the window's first frame: the load is counted (it finds no
// backend, as on a terminal without one) and every queued call has run before the count is read.
TEST(NetworkChangeWatchTest, LoadsItsBackendOnceTheDelayAfterTheFirstFrame) {
  struct Case {
    const char* what;
    milliseconds delay;
    bool marked_before;  // the frame was shown before the watch was made
    int marks_after;
    int loads;
  } cases[] = {
      {"no frame yet", milliseconds{0}, false, 0, 0},
      {"the frame, then its delay", milliseconds{0}, false, 1, 1},
      {"the frame, its delay not yet over", hours{1}, false, 1, 0},
      {"the frame told twice", milliseconds{0}, false, 2, 1},
      {"a watch made after the frame", milliseconds{0}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstFrame first_frame;
    if (c.marked_before) first_frame.mark();
    int loads = 0;
    ::testing::internal::CaptureStderr();
    {
      NetworkChangeWatch watch(first_frame, c.delay, [&loads]() -> QNetworkInformation* {
        ++loads;
        return nullptr;
      });
      QCoreApplication::processEvents();
      if (!c.marked_before) {
        EXPECT_EQ(loads, 0) << "loaded before the first frame";
      }
      for (int i = 0; i < c.marks_after; ++i) first_frame.mark();
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(err, c.loads == 0 ? std::string() : kNoBackend);
  }
}

// The frame told after the watch is gone starts nothing.
TEST(NetworkChangeWatchTest, AWatchGoneBeforeTheFrameLoadsNothing) {
  FirstFrame first_frame;
  int loads = 0;
  {
    NetworkChangeWatch watch(first_frame, milliseconds{0}, [&loads]() -> QNetworkInformation* {
      ++loads;
      return nullptr;
    });
  }
  first_frame.mark();
  QCoreApplication::processEvents();
  EXPECT_EQ(loads, 0);
}

}  // namespace
}  // namespace velto::runner::native
