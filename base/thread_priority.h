// Background work gives way to the screens' thread.
//
// A terminal often has two cores. The core's task that chews through a catalog (the menu's build
// after a catalog change) and the store's log copier run beside the UI's thread; at the same
// priority the scheduler shares a core between them in slices of a few milliseconds, so a quick
// call or a frame waits out a build's slice (sync_calls_bench on two cores: 4-29 ms for calls of
// 0.1-0.5 ms while builds ran).
//
// lower_this_thread_priority() moves the calling thread to a nice value of kBackgroundNice: it
// keeps a share of a busy core (about a tenth beside a thread at 0) but is preempted sooner.
// idle_this_thread() moves it to the idle class: it runs only when no other thread of the
// machine wants the core, and any other waking thread takes the core from it at once (the build
// still has the whole core while the UI rests). Where the platform refuses the idle class, the
// thread is lowered instead; where it refuses both, the thread keeps its priority. Neither fails.
//
// Linux keeps these per thread, so only the calling thread moves (and the threads it starts
// later). An unprivileged thread can lower its priority but never raise it again: call them only
// on a thread that does background work for the rest of its life.
#pragma once

namespace velto {

inline constexpr int kBackgroundNice = 10;

void lower_this_thread_priority();
void idle_this_thread();

}  // namespace velto
