#pragma once

#include <optional>
#include <string>

namespace OutputNames
{
    // The open descriptor a name stands for: "-" and /dev/stdout are 1, /dev/stderr is 2,
    // /dev/fd/N and /proc/self/fd/N (or this process's own /proc/PID/fd/N) are N. Empty for
    // any other name. Such a name is written into the descriptor itself: behind it may be a
    // pipe or a socket, which has no name a link could lead to.
    std::optional<int> descriptorNamed (const std::string& path);
}
