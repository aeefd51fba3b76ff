#pragma once

#include <cstdint>

// Flushes denormal results and inputs to zero while alive, as audio callbacks do: denormals
// cost a hundred times more on many processors, and every format must compute the same bits.
// Uses the compiler's own register builtins, so no processor-specific header is needed. The
// control register is written only when the flags are not set already (many hosts set them),
// since writing it costs about as much as a few samples of a short block.
class ScopedFlushDenormals
{
public:
#if defined(__x86_64__) || defined(__i386__)
    ScopedFlushDenormals()
        : saved (__builtin_ia32_stmxcsr())
    {
        if ((saved & flags) != flags)
            __builtin_ia32_ldmxcsr (saved | flags);
    }
    ~ScopedFlushDenormals()
    {
        if ((saved & flags) != flags)
            __builtin_ia32_ldmxcsr (saved);
    }

private:
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040, flags = flushToZero | denormalsAreZero;
    unsigned saved;
#elif defined(__aarch64__)
    ScopedFlushDenormals()
        : saved (__builtin_aarch64_get_fpcr64())
    {
        if ((saved & flushToZero) == 0)
            __builtin_aarch64_set_fpcr64 (saved | flushToZero);
    }
    ~ScopedFlushDenormals()
    {
        if ((saved & flushToZero) == 0)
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
