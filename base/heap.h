// The heap a terminal runs with (glibc's malloc; elsewhere nothing changes).
//
// A terminal reads a page of orders, a catalog or a feed page into a tree of many small blocks (a
// few MB), frees it, and reads the next. Left at glibc's defaults, the heap hands its free top
// back to the OS as soon as more than 128 KB is free there, and serves blocks above a threshold
// that starts at 128 KB from mappings of their own: every such read then takes its memory from
// the OS again, page by page, and the JSON reads run 4 to 10 times slower than on a kept heap
// (bench/json_bench, bench/orders_decode_bench). tune_process_heap keeps up to 32 MiB free at the
// top of the heap and maps blocks of their own only from 16 MiB up; the price is at most that
// much memory held after a peak, small beside what a terminal running the UI has.
//
// It also holds the threads to at most four heaps (arenas). Left to glibc, every thread that meets
// a busy heap gets one of its own, up to eight a core: a terminal of some sixty threads (the UI's,
// the core's worker pool of one a core, its tasks, the HTTP client's) ran on 62, each keeping the
// free top of its own peak, which no trim of the main heap reaches; through a day of sales they
// grew while the blocks in use stayed flat (bench/ui/memory_day_bench, 100 to 500 sales: 9.9 MB
// with 62 heaps, 4.6 MB with four, of them 2.8 MB the store's own pages). The limit binds the heaps
// made after it: velto sets it as its first step, before the window's threads start (the core's
// start sets it for the hosts that have no such step). The work those threads do waits on the one
// store lock most of the time, and each thread's cache of small blocks is its own, so four heaps
// are shared at little cost.
#pragma once

namespace velto {

// Sets the heap's limits for the whole process. The core's start calls it; safe to call again.
void tune_process_heap();

// Gives the system back the whole free pages inside the heap (every thread's arena), keeping the
// 32 MiB at the top. For after a read whose tree grows with the data (a till's report or order
// list): its blocks are freed between blocks that live on (SQLite's cache pages among them), where
// no trim of the top reaches, so without this each such read left the process as large as the
// read's peak, and a till growing through the day grew the process with it.
void release_free_heap();

}  // namespace velto
