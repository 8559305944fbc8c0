// A scripted run of velto, for its process tests: VELTO_DRIVE names a file of steps, which run one
// after the other once the window drew its first frame, as a person would work the terminal:
// wait for what the screen shows, tap it, type, take a picture of the window. Items are found by
// their objectName anywhere in the window, including sheets and dialogs. A NAME of wait, gone,
// text, tap and hold that ends in "*" means the first shown item whose objectName starts with the rest
// (found depth first, in the items' order; for gone: until none is shown): "tap orders-row-*"
// taps the first row of the orders list, whose rows are named by their sale's id. Without the "*"
// a NAME is matched whole.
//
//   size W H             the window resized to W x H device-independent pixels
//   wait NAME            until an item NAME is shown: visible, of some size, fully opaque
//   gone NAME            until no item NAME is shown
//   text NAME WORDS      until item NAME is shown and its `text` holds WORDS (the rest of the line)
//   tap NAME             a click at the middle of the shown, enabled item NAME, once it has stood
//                        still for 150 ms (not a button of a sheet still sliding in)
//   hold NAME            a press at the middle of the shown, enabled item NAME once it stood still,
//                        released 1.2 s later where it was pressed: a long press
//   wheel NAME DY        a turn of the mouse wheel over the middle of the shown item NAME that
//                        scrolls it by about DY pixels (down for a positive DY), once it stood still
//   type WORDS           the rest of the line typed, character by character, into the focused item
//   key NAME             one key: Return, Tab, Backspace or Escape
//   shot FILE            once two pictures 200 ms apart are the same, the window into FILE (PNG),
//                        relative to the script's folder
//   print NAME PATH      "NAME PATH: value" on standard output: the property PATH (dotted, as
//                        "boot.retriesMade") of item NAME, shown or not
//   quit                 closes the window (the end of the script closes it too)
//
// Blank lines and lines starting with "#" are skipped. A wait gives up after 120 s (VELTO_DRIVE_WAIT_MS milliseconds when set); a shot that gave up
// writes the last picture it took. A step that fails
// writes "velto drive: line N: why" to standard error and ends the program with exit code 3. While
// a script runs, text cursors do not blink, so pictures do not depend on when they were taken.
// GUI thread only.
#pragma once

#include <QString>

class QQuickWindow;

namespace velto::runner {

// Reads `script` and starts its steps on `window`; a script that cannot be read ends the program
// with exit code 3.
void drive(QQuickWindow& window, const QString& script);

}  // namespace velto::runner
