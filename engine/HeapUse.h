#pragma once

namespace scratchwell {

// The program holds lists of a whole tree for a long time and makes them again on worker
// threads. The C library gives each thread that allocates a heap of its own (an arena), and
// what is freed in one stays with it: lists made on one worker and dropped after another made
// new ones leave their pages to a heap that may not be used again soon.

// Called once at start, before any thread: one heap for all threads, so that what a scan frees
// is reused by the next one, whichever thread it runs on.
void ShareOneHeap();

// Gives the free pages of every heap back to the system; after a scan has replaced the lists.
void ReturnFreeHeap();

}  // namespace scratchwell
