// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

// The program holds lists of a whole tree for a long time and makes them again on worker
// threads. The C library gives each thread that allocates a heap of its own (an arena), up to
// eight per core, and what is freed in one stays with it: lists made on one worker and dropped
// after another made new ones leave their pages to a heap that may not be used again soon.

// The most heaps the threads share. One heap alone is smallest, but a first scan's readers
// then wait for each other at every allocation (up to twice the CPU time on a tree of
// 40,000 folders); four cost no time and hold little more.
constexpr int SharedHeaps = 4;

// Called once at start, before any thread: all threads share a few heaps, so that what a scan
// frees is mostly reused by the next one, whichever thread it runs on.
void ShareFewHeaps();

// Gives the free pages of every heap back to the system; after a scan has replaced the lists.
void ReturnFreeHeap();

}  // namespace scratchwell
