// Windows only: the console of the host program, which is a GUI program and so starts without one.
//
// attach_console: attaches to the console of the parent process (started from a command prompt);
// failing that, under a debugger, opens a console of its own (open_console); otherwise the program
// has no console. open_console: allocates a console and points standard output and standard error
// at it; a stream that cannot be reopened is pointed at standard output's descriptor instead.
// Neither reports a failure: without a console the program runs the same, silently.
#pragma once

namespace velto::runner::windows {

void attach_console();
void open_console();

}  // namespace velto::runner::windows
