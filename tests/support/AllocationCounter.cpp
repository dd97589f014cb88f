/*
 * Replaces malloc, calloc, realloc, free and every form of operator new and delete, so that each
 * heap call a thread makes while a CountedScope is alive adds to that thread's counts. The counts
 * and the on/off switch are thread_local: the scope's constructor resets and enables them, its
 * destructor disables them, and calls() returns a copy. The real work goes to glibc's __libc_
 * functions.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Calling glibc's own entry points keeps the replacements below from calling themselves.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local bool counting = false;
thread_local morvane::test::HeapCalls current;

void noteAllocation()
{
    if (counting)
        ++current.allocations;
}

void noteFree (void* p)
{
    if (counting && p != nullptr)
        ++current.frees;
}

void* allocateOrThrow (size_t size)
{
    noteAllocation();
    // A zero-size new must still return a distinct non-null pointer, so it asks for one byte.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* p = nullptr;
    // A nonzero result means no memory was given, and operator new must then throw rather than
    // return null.
    if (posix_memalign (&p, static_cast<size_t> (alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace morvane::test
{
CountedScope::CountedScope()
{
    // Scopes on one thread share these counters: a new scope zeroes them, and any scope that ends
    // stops counting.
    current = {};
    counting = true;
}

CountedScope::~CountedScope()
{
    counting = false;
}

HeapCalls CountedScope::calls() const
{
    return current;
}
} // namespace morvane::test

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Each realloc counts as one allocation, whether it grows, shrinks or moves the block.
    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        noteFree (p);
        __libc_free (p);
    }
}

// posix_memalign goes through glibc's own allocator, so aligned new is counted above and freed here.
void* operator new (size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    // The nothrow forms return null on failure instead of throwing.
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
// Every delete form ends in the replaced free, so each counts one free when p is non-null.
void operator delete (void* p) noexcept
{
    free (p);
}
void operator delete[] (void* p) noexcept
{
    free (p);
}
void operator delete (void* p, size_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    free (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    free (p);
}
