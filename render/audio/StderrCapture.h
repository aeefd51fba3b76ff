#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Some decoding libraries print their warnings straight to the process's standard error,
// where nobody can tell which file they are about. While a Scope is alive, descriptor 2 goes
// to an anonymous file instead, and lines() hands what was printed to the caller, who names
// the file. One Scope at a time in the process (others wait). The program's own messages go
// to terminal(), the standard error as it was at the start, so a capture never swallows them.
namespace StderrCapture
{
    // The original standard error; the first call must come before any Scope.
    FILE* terminal();

    class Scope
    {
    public:
        Scope();
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

        // The lines printed so far, without their line ends; empty ones left out.
        std::vector<std::string> lines();

    private:
        int saved = -1;
        int capture = -1;
    };
}
