// SPDX-License-Identifier: GPL-3.0-or-later
// The program's heap settings. They hold for the whole process, so these tests have a test
// program of their own, which starts no thread before them.
#include "HeapUse.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The heaps (arenas) the C library has made so far, as malloc_info reports them.
int HeapCount()
{
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (out == nullptr) return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    int heaps = 0;
    for (auto at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++heaps;
    return heaps;
}

TEST(HeapUseTest, ThreadsAllocateFromAFewSharedHeaps)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings an allocator of its own";
#endif
    scratchwell::ShareFewHeaps();
    std::vector<std::jthread> workers;
    for (int t = 0; t < 3 * scratchwell::SharedHeaps; ++t)
        workers.emplace_back([] {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int n = 0; n < 1000; ++n) blocks.push_back(std::make_unique<char[]>(100));
        });
    workers.clear();
    const int heaps = HeapCount();
    EXPECT_GE(heaps, 1);
    EXPECT_LE(heaps, scratchwell::SharedHeaps);
    scratchwell::ReturnFreeHeap();
}

}  // namespace
