/*
 * Turns an errno value into the system's message and, for errors that a resource limit causes,
 * adds which limit that is.
 */
#include "render/audio/SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace SystemErrors
{
    namespace
    {
        std::string limitOf (int resource)
        {
            rlimit limit {};

            // An unlimited or unreadable limit gives an empty text, and describe then adds no
            // remark.
            if (getrlimit (resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
                return {};

            return std::to_string ((unsigned long long) limit.rlim_cur);
        }
    }

    std::string describe (int code)
    {
        // Copied at once, since a later strerror may overwrite its buffer.
        std::string text = std::strerror (code);

        if (code == EMFILE)
            if (const auto limit = limitOf (RLIMIT_NOFILE); ! limit.empty())
                text += " (this process may open " + limit + "; ulimit -n)";

        if (code == EFBIG)
            if (const auto limit = limitOf (RLIMIT_FSIZE); ! limit.empty())
                text += " (files may grow to " + limit + " bytes here; ulimit -f)";

        if (code == ENFILE)
            text += " (the system's limit; /proc/sys/fs/file-max)";

        return text;
    }
}
