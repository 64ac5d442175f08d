// Counting the test program's allocations; see allocations.h. The program's own malloc, calloc
// and realloc take the place of the C library's for every library it loads (an executable's
// symbols come first), and pass each request on to the library's internal ones.
#include "allocations.h"

#include <atomic>

extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *block, std::size_t size) noexcept;
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> largestRequest{0};
std::atomic<std::size_t> totalRequested{0};

void note(std::size_t size)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    totalRequested.fetch_add(size, std::memory_order_relaxed);
    std::size_t seen = largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) void *malloc(std::size_t size) noexcept
{
    note(size);
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void *calloc(std::size_t count, std::size_t size) noexcept
{
    note(count * size);
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void *realloc(void *block, std::size_t size) noexcept
{
    note(size);
    return __libc_realloc(block, size);
}
}

namespace importtest {

AllocationCount::AllocationCount()
{
    largestRequest = 0;
    totalRequested = 0;
    counting = true;
}

AllocationCount::~AllocationCount()
{
    counting = false;
}

std::size_t AllocationCount::largest() const
{
    return largestRequest.load();
}

std::size_t AllocationCount::total() const
{
    return totalRequested.load();
}

} // namespace importtest
