// Counting what the test program allocates: malloc, calloc and realloc are passed to the C
// library's own, and while a count runs each request is noted. A test reads how large the
// largest single request was, so that a buffer of a file's limit per line shows whatever time
// the machine takes.
#pragma once

#include <cstddef>

namespace importtest {

class AllocationCount
{
public:
    AllocationCount();    // starts counting (one count at a time)
    ~AllocationCount();   // stops
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

    std::size_t largest() const;   // the largest single request since the start, in bytes
    std::size_t total() const;     // the bytes of every request since the start
};

} // namespace importtest
