/*
 * Replaces the global operator new and delete with malloc and free and counts each request on the
 * thread that makes it; the difference between two readings on one thread is the number of
 * requests in between.
 */
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local std::size_t count = 0;

    void* allocate (std::size_t size)
    {
        ++count;

        // malloc may return null for zero bytes, which would look like a failure here.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

std::size_t allocationsOnThisThread() { return count; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    ++count;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    ++count;
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
