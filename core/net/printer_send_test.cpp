/*
 * Runs send_to_network_printer over real loopback connections against a PrinterSink, which plays a
 * printer that listens, refuses, talks back, stalls, closes or resets as its options say. A test
 * sets up the sink, sends to its port, then checks the returned result and, where the job should
 * have printed, the bytes the sink collected. Failure cases pin the error text or its prefix, and
 * several also bound the elapsed time, so the limits passed in are part of what is checked.
 */
#include "core/net/printer_send.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testing/printer_sink.h"

namespace velto::net {
namespace {

using namespace std::chrono_literals;
using testing::PrinterSink;

// Real time, shortened where the test waits on it.
constexpr PrinterLimits kQuick{.attempts = 3, .attempt_limit = 300ms, .pause = 50ms, .final_read = 100ms,
                               .write_limit = 1000ms};

// Gives the same varied bytes on every run: byte i is (i * 31 + 7) mod 256, so 7, 38, 69, and at i
// = 9 the value 286 wraps to 30. As 31 is odd, 256 bytes in a row hold each value once, zero
// included, so a send that stopped at a zero byte or altered some value would show.
std::string receipt(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
  return bytes;
}

// The sink's one connection got exactly `bytes` (compared whole: megabytes are not printed).
void expect_received(const PrinterSink& sink, const std::string& bytes) {
  // Waiting for the close first means the sink has the whole job before it is compared; the count
  // check then guards got[0]. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  ASSERT_TRUE(sink.wait_for_closed(1));
  const auto got = sink.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), bytes.size());
  EXPECT_TRUE(got[0] == bytes);
}

TEST(PrinterSendTest, ThePrinterGetsTheBytesUnchanged) {
  PrinterSink sink;
  const std::string bytes = receipt(200'000);
  ASSERT_TRUE(send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), bytes, kQuick));
  // Has to come before the second send, because expect_received insists on exactly one connection.
  expect_received(sink, bytes);

  // Nothing to print: connect, write nothing, succeed.
  ASSERT_TRUE(send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), "", kQuick));
  ASSERT_TRUE(sink.wait_for_closed(2));
  EXPECT_EQ(sink.received().back(), "");
}

TEST(PrinterSendTest, APrinterThatTalksBackDoesNotStallTheSend) {
  PrinterSink sink({.talk_back = std::string(4096, '\x12')});
  const std::string bytes = receipt(2'000'000);
  // kQuick allows 1,000 ms for writing, so a send held up by the replies would fail here with the
  // write timeout.
  ASSERT_TRUE(send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), bytes, kQuick));
  expect_received(sink, bytes);
}

TEST(PrinterSendTest, APrinterRefusingTwiceGetsTheBytesAtTheThirdAttempt) {
  PrinterSink sink({.listening = false});
  constexpr PrinterLimits limits{.attempts = 3, .attempt_limit = 1000ms, .pause = 500ms, .final_read = 100ms,
                                 .write_limit = 1000ms};
  // Attempts at about 0, 500 and 1,000 ms: the sink starts listening between the second and third.
  std::thread opener([&] {
    std::this_thread::sleep_for(750ms);
    sink.listen();
  });
  const auto start = std::chrono::steady_clock::now();
  auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), "ESC@", limits);
  const auto took = std::chrono::steady_clock::now() - start;
  // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
  // that is still joinable ends the process. The time is taken above, so waiting for the opener
  // does not count.
  opener.join();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_GE(took, 1000ms);  // two pauses
  expect_received(sink, "ESC@");

  // Refused three times: the last attempt's text.
  PrinterSink closed({.listening = false});
  r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(closed.port()), "x", kQuick);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::transient("printer connect: Connection refused"));
}

TEST(PrinterSendTest, AnAddressThatNeverAnswersTimesOut) {
  testing::BlackHolePort hole;
  // Each of the three attempts uses up its 300 ms, with two 50 ms pauses between them, so this
  // takes about a second.
  auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(hole.port()), "x", kQuick);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::transient("printer timeout: 127.0.0.1:" + std::to_string(hole.port())));
}

TEST(PrinterSendTest, APrinterClosingHalfwayIsNotReportedAsPrinted) {
  // The sink closes after 10,000 of 16,000,000 bytes, and its small receive buffer leaves little
  // room for the rest, so plenty is still unacknowledged at that moment.
  PrinterSink sink({.close_after = 10'000, .receive_buffer = 4096});
  auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), receipt(16'000'000), kQuick);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::transient);
  // Only the prefix is compared, since the system error after it can depend on when the close is
  // noticed.
  EXPECT_TRUE(r.error().detail.starts_with("printer write: ")) << r.error().detail;
}

TEST(PrinterSendTest, APrinterThatStopsTakingBytesFailsWithinTheWriteLimit) {
  PrinterSink sink({.stop_reading = true, .receive_buffer = 4096});
  const auto start = std::chrono::steady_clock::now();
  auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), receipt(16'000'000), kQuick);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::transient("printer write: timed out after 1000 ms"));
  // The limit itself is 1 s; the wide bound leaves room for a slow machine and still catches a
  // call that hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(PrinterSendTest, AResetIsReportedWhenItArrivesNotWhenALimitRunsOut) {
  // Limits far beyond the bound below: a reset that waited for one of them fails the test.
  constexpr PrinterLimits kLong{.attempts = 1, .attempt_limit = 2000ms, .pause = 0ms, .final_read = 20s,
                                .write_limit = 20s};
  // Well under the 20 s of final_read and write_limit, so sitting out either one breaks it.
  constexpr auto kBound = 5s;
  // reset_after against size decides `printed`: a reset at 10,000 of 200,000 bytes leaves 190,000
  // unread and must fail, while one at 200,000 comes after the whole job and must not turn success
  // into failure.
  struct Case {
    const char* name;
    PrinterSink::Options sink;
    std::size_t size;
    bool printed;
  } cases[] = {
      {"before any byte is read", {.reset_after = 0, .receive_buffer = 4096}, 1'000'000, false},
      {"part way through the write", {.reset_after = 10'000, .receive_buffer = 4096}, 16'000'000, false},
      // Small enough to be written at once: the reset comes while the bytes await acknowledgement.
      {"after the last write", {.reset_after = 10'000, .receive_buffer = 4096}, 200'000, false},
      {"after every byte is read", {.reset_after = 200'000}, 200'000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterSink sink(c.sink);
    const std::string bytes = receipt(c.size);
    const auto start = std::chrono::steady_clock::now();
    auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), bytes, kLong);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
    if (c.printed) {
      ASSERT_TRUE(r) << r.error().display();
      expect_received(sink, bytes);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind, ErrorKind::transient);
      // A reset at once may already meet the connect.
      EXPECT_TRUE(r.error().detail.starts_with("printer write: ") || r.error().detail.starts_with("printer connect: "))
          << r.error().detail;
      // "time" occurs in both "timeout" and "timed out", so this one search rules out either kind
      // of expiry as the reported cause.
      EXPECT_EQ(r.error().detail.find("time"), std::string::npos) << r.error().detail;
    }
  }

  // Without a reset, a printer that stalls is still given the whole write limit.
  PrinterSink stalled({.stop_reading = true, .receive_buffer = 4096});
  const auto start = std::chrono::steady_clock::now();
  auto r = send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(stalled.port()), receipt(16'000'000),
                                   {.attempts = 1, .write_limit = 500ms});
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VeltoError::transient("printer write: timed out after 500 ms"));
}

}  // namespace
}  // namespace velto::net
