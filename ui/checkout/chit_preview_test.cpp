// The kitchen chit previews' sends on the scripted core: where a line's chit goes, the notes
// cleared only after a print, and a failed clearing that releases the button with a warning.
#include "checkout/chit_preview.h"

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "feedback_log.h"

namespace velto::ui::checkout::chit_preview_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using ::velto::ui::testing::FeedbackLog;
using ::velto::ui::testing::ScriptedCall;

namespace f = ::velto::ui::core_bridge::fn;

// Without a host the chit names no printer and goes to the terminal's; a port counts only beside a
// host.
cb::CartLineChit line_chit(std::optional<QString> host, std::optional<quint16> port) {
  cb::CartLineChit c;
  c.bytes = QByteArrayLiteral("line-chit");
  c.target.printer_host = std::move(host);
  c.target.printer_port = port;
  return c;
}

// Keeps the order shown, so a comparison also checks which toast came first.
QStringList messages(const FeedbackLog& log) {
  QStringList out;
  for (const auto& t : log.toasts()) out.append(t.message);
  return out;
}

using ChitPreviewTest = CheckoutTest;

// A named printer without its port takes the network printers' usual 9100.
TEST_F(ChitPreviewTest, ALineChitNamingANetworkPrinterPrintsThereWithoutATerminalPrinter) {
  // Runs once with a port and once without: 9101 must arrive as given, and the absent one as 9100.
  for (const std::optional<quint16> port : {std::optional<quint16>(9101), std::optional<quint16>()}) {
    scripted.reply_to(f::send_to_printer, ok());
    scripted.reply_to(f::cart_clear_line_kitchen_note, ok());
    // With the terminal's printer closed, a print that fell back to it would end as noPrinter and
    // not pass unnoticed.
    printer->bound = false;
    FeedbackLog log;
    ChitPreview preview(core, printer, &timers);
    (void)preview.print_line(line_chit(QStringLiteral("10.0.0.9"), port), QStringLiteral("L1"), QStringLiteral("T4"));
    // Runs the event loop so that the print, and the clearing chained behind it, can finish before
    // the checks.
    settle();
    const ScriptedCall sent = scripted.last(f::send_to_printer);
    EXPECT_EQ(sent.arg("host").toString(), "10.0.0.9");
    EXPECT_EQ(sent.arg("port").toInt(), port.value_or(9100));
    EXPECT_EQ(printer->opens, 0) << "the terminal's printer is not consulted";
    const ScriptedCall cleared = scripted.last(f::cart_clear_line_kitchen_note);
    EXPECT_EQ(cleared.arg("table_id").toString(), "T4");
    EXPECT_EQ(cleared.arg("line_key").toString(), "L1");
    EXPECT_EQ(messages(log), QStringList{"printing.chit_sent"});
    EXPECT_FALSE(preview.printing());
  }
}

TEST_F(ChitPreviewTest, WithoutAPrinterNothingPrintsAndNoNoteIsCleared) {
  struct Case {
    const char* what;
    std::function<QFuture<PrintState>(ChitPreview&)> send;
    PrintState state;
    const char* toast;
  };
  // Both rows depend on the terminal's printer: the whole cart's chit is sent there, and this
  // line's chit has no host.
  const Case cases[] = {
      {"whole cart, no printer", [](ChitPreview& p) { return p.print_cart({}, std::nullopt); }, PrintState::noPrinter,
       "printing.no_printer"},
      {"line without a target, no printer",
       [](ChitPreview& p) { return p.print_line(line_chit(std::nullopt, std::nullopt), "L1", std::nullopt); },
       PrintState::noPrinter, "printing.no_printer"},
  };
  printer->bound = false;
  for (const Case& c : cases) {
    FeedbackLog log;
    ChitPreview preview(core, printer, &timers);
    // result_of answers nullopt for a send that has not finished, so a stuck print fails the
    // comparison and does not block the test.
    EXPECT_EQ(result_of(c.send(preview)), c.state) << c.what;
    EXPECT_EQ(messages(log), QStringList{c.toast}) << c.what;
    // Both clearing functions are counted, so a line's send that wrongly cleared the whole cart
    // would show too.
    EXPECT_EQ(scripted.calls_of(f::cart_clear_all_kitchen_notes) + scripted.calls_of(f::cart_clear_line_kitchen_note), 0)
        << c.what;
    EXPECT_FALSE(preview.printing()) << c.what;
  }
}

// A print that went out while the notes could not be cleared: the button is ready again, the sent
// toast shows, then the warning; its mirror (the clearing succeeds) shows the sent toast alone, for
// the whole cart and for one line alike.
TEST_F(ChitPreviewTest, AFailedClearingAfterAPrintReleasesTheButtonAndWarnsTheNotesWereKept) {
  struct Case {
    const char* what;
    int clear_fn;
    std::function<QFuture<PrintState>(ChitPreview&)> send;
  };
  const Case cases[] = {
      {"whole cart", f::cart_clear_all_kitchen_notes,
       [](ChitPreview& p) { return p.print_cart({}, QStringLiteral("T4")); }},
      {"one line", f::cart_clear_line_kitchen_note,
       [](ChitPreview& p) { return p.print_line(line_chit(std::nullopt, std::nullopt), "L1", QStringLiteral("T4")); }},
  };
  for (const Case& c : cases) {
    // The fixture's printer is open and accepts at once, so the clearing's answer is the only
    // thing that varies.
    for (const bool clears : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (clears ? ", cleared" : ", clearing fails"));
      if (clears) {
        scripted.reply_to(c.clear_fn, ok());
      } else {
        // The error comes from the clearing alone, after the bytes have already been accepted.
        scripted.fail(c.clear_fn, cb::VeltoError::internal(QStringLiteral("store is busy")));
      }
      FeedbackLog log;
      ChitPreview preview(core, printer, &timers);
      const auto printed = result_of(c.send(preview));
      // Expected in both runs, since the state tells of the paper and not of the notes.
      EXPECT_EQ(printed, PrintState::printed);
      EXPECT_FALSE(preview.printing());
      EXPECT_EQ(messages(log), clears ? QStringList{"printing.chit_sent"}
                                      : (QStringList{"printing.chit_sent", "printing.notes_kept"}));
    }
  }
}

TEST_F(ChitPreviewTest, ASecondPressWhileSendingSendsNothingAndAGonePreviewStillToasts) {
  // The clearing still runs after the preview is gone; if it failed, a second toast would break
  // the last check.
  scripted.reply_to(f::cart_clear_all_kitchen_notes, ok());
  // Holding back the answer keeps the first send open, so the second press meets a preview that is
  // still busy.
  printer->manual = true;
  FeedbackLog log;
  auto preview = std::make_unique<ChitPreview>(core, printer, &timers);
  (void)preview->print_cart({}, std::nullopt);
  (void)preview->print_cart({}, std::nullopt);
  settle();
  EXPECT_TRUE(preview->printing());
  // Two presses, one send: the second returned before it reached the printer.
  EXPECT_EQ(printer->sent.size(), 1u);
  // Destroyed while its print is unanswered, so the result below arrives with no preview left to
  // update.
  preview.reset();
  printer->answer(true);
  settle();
  EXPECT_EQ(messages(log), QStringList{"printing.chit_sent"});
}

}  // namespace
}  // namespace velto::ui::checkout::chit_preview_test
