#pragma once

#include <cstddef>

// Counts every heap call (new/delete in all forms, malloc, calloc, realloc, free) made by the
// calling thread while a CountedScope is alive. The allocator functions are replaced for the whole
// test program, so nothing the framework does can slip past.
namespace morvane::test
{
struct HeapCalls
{
    size_t allocations = 0;
    size_t frees = 0;
};

class CountedScope
{
public:
    CountedScope();
    ~CountedScope();
    HeapCalls calls() const;
};
} // namespace morvane::test
