#pragma once

namespace hof {

// Sets the C library's heap thresholds once, at start. By default the heap
// hands memory back to the system as soon as a little is free at its top
// and serves every block of 128 KB or more from a fresh mapping; writing a
// PDF frees and takes back such blocks for every page (the compressor's
// buffers, the page stream), and each time the pages are faulted in anew.
// With the thresholds raised, freed memory stays for the next page.
// Large blocks (tens of megabytes, the big grids and lists of a report)
// still come from mappings of their own and go back when freed.
void keepHeapWarm();

// Hands the memory that lies free in the heap back to the system. The
// thresholds above keep a finished report's memory for the next one, but a
// report of another shape reuses little of it and grows the process on top:
// two large reports one after the other would need the memory of both.
// Called when a report's build and print phase are over; the next report
// pays only for the pages it touches.
void releaseFreeMemory();

} // namespace hof
