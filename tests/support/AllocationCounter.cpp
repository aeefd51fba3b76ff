/*
 * Replaces global operator new and delete so that a thread's heap allocations can be counted or
 * made to fail. The forms of new defined here all pass through allocateOrNull, which works on two
 * thread-local variables, so other threads are not affected. AllocationCounter subtracts the count
 * it started from, and AllocationRefusal holds the refusing flag up for its lifetime.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local std::size_t allocationsOnThisThread = 0;
    thread_local bool refusingAllocations = false;

    void* allocateOrNull (std::size_t size) noexcept
    {
        // Counted before the refusal is looked at, so a refused attempt counts too.
        ++allocationsOnThisThread;
        // malloc may return null for zero bytes, which would look like failure, so one byte is
        // requested.
        return refusingAllocations ? nullptr : std::malloc (size == 0 ? 1 : size);
    }

    void* allocate (std::size_t size)
    {
        if (auto* p = allocateOrNull (size))
            return p;

        throw std::bad_alloc();
    }
}

AllocationCounter::AllocationCounter()
    : start (allocationsOnThisThread)
{
}
std::size_t AllocationCounter::count() const
{
    return allocationsOnThisThread - start;
}

AllocationRefusal::AllocationRefusal()
{
    refusingAllocations = true;
}
AllocationRefusal::~AllocationRefusal()
{
    refusingAllocations = false;
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
