#pragma once

#include <cstddef>

// Heap allocations made by the calling thread since the process started. The tool replaces
// the global operator new, which the loaded plug-ins' code also calls.
std::size_t allocationsOnThisThread();
