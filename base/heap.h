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
