#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is alive. The global
// operator new of every test executable reports to it.
class AllocationCounter
{
public:
    AllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
};

// While one is alive, every heap allocation of the current thread fails as it does when memory
// runs out (operator new throws std::bad_alloc, the nothrow form returns null).
class AllocationRefusal
{
public:
    AllocationRefusal();
    ~AllocationRefusal();
    AllocationRefusal (const AllocationRefusal&) = delete;
    AllocationRefusal& operator= (const AllocationRefusal&) = delete;
};
