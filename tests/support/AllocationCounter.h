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
