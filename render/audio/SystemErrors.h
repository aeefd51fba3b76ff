#pragma once

#include <string>

namespace SystemErrors
{
    // The system's text for an errno value, with the limit named where one was reached:
    // "Too many open files (this process may open 1024; ulimit -n)".
    std::string describe (int code);
}
