#pragma once

#include <cstdint>

// Flushes denormal results and inputs to zero while alive, as audio callbacks do: denormals
// cost a hundred times more on many processors, and every format must compute the same bits.
// Uses the compiler's own register builtins, so no processor-specific header is needed.
class ScopedFlushDenormals
{
public:
#if defined(__x86_64__) || defined(__i386__)
    ScopedFlushDenormals()
        : saved (__builtin_ia32_stmxcsr())
    {
        __builtin_ia32_ldmxcsr (saved | flushToZero | denormalsAreZero);
    }
    ~ScopedFlushDenormals()
    {
        __builtin_ia32_ldmxcsr (saved);
    }

private:
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
    unsigned saved;
#elif defined(__aarch64__)
    ScopedFlushDenormals()
        : saved (__builtin_aarch64_get_fpcr64())
    {
        __builtin_aarch64_set_fpcr64 (saved | flushToZero);
    }
    ~ScopedFlushDenormals()
    {
        __builtin_aarch64_set_fpcr64 (saved);
    }

private:
    static constexpr std::uint64_t flushToZero = std::uint64_t { 1 } << 24;
    std::uint64_t saved;
#endif

public:
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;
};
