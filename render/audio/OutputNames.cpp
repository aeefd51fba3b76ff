/*
 * Turns an output name that stands for a descriptor into its number, trying the fixed names first
 * and then the numbered prefixes; whether that descriptor is open is left to the caller.
 */
#include "render/audio/OutputNames.h"

#include <cctype>
#include <climits>
#include <unistd.h>

namespace OutputNames
{
    namespace
    {
        std::optional<int> number (const std::string& text)
        {
            // Nine digits reach at most 999999999, which fits an int, so the sum below cannot
            // overflow.
            if (text.empty() || text.size() > 9)
                return std::nullopt;

            int value = 0;
            for (const char c : text)
            {
                if (! std::isdigit ((unsigned char) c))
                    return std::nullopt;

                value = value * 10 + (c - '0');
            }

            return value;
        }

        // Everything after the prefix must be digits: "/dev/fd/3" gives 3, "/dev/fd/3x" and a bare
        // "/dev/fd/" give nothing.
        std::optional<int> after (const std::string& path, const std::string& prefix)
        {
            return path.rfind (prefix, 0) == 0 ? number (path.substr (prefix.size())) : std::nullopt;
        }
    }

    std::optional<int> descriptorNamed (const std::string& path)
    {
        if (path == "-" || path == "/dev/stdout")
            return 1;

        if (path == "/dev/stderr")
            return 2;

        for (const auto& prefix :
             { std::string ("/dev/fd/"), std::string ("/proc/self/fd/"), std::string ("/proc/thread-self/fd/"),
               "/proc/" + std::to_string (::getpid()) + "/fd/" })
            if (const auto descriptor = after (path, prefix))
                return descriptor;

        return std::nullopt;
    }
}
