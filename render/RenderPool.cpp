#include "render/RenderPool.h"

#include <algorithm>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>

namespace
{
    // Descriptors one running job may hold: its input and the stream's copy, the output and its
    // temporary file, the decoder's captured messages, with room to spare.
    constexpr int descriptorsPerJob = 8;
    constexpr int descriptorsKept = 64; // standard streams, libraries, the progress display
}

RenderPool::RenderPool (std::vector<int> fileJobs, std::vector<int> streamJobs, std::function<void (int)> runJob)
    : files (std::move (fileJobs)),
      streams (std::move (streamJobs)),
      run (std::move (runJob))
{
    const int fileThreads = std::min (usableProcessors(), (int) files.size());
    const int streamThreads = streamSlots ((int) streams.size(), fileThreads);

    // Fewer threads than asked for (a limit on processes) is slower, not wrong; with none at
    // all, the jobs run here.
    auto start = [this] (int count, bool streamsFirst)
    {
        for (int t = 0; t < count; ++t)
        {
            try
            {
                threads.emplace_back ([this, streamsFirst] { work (streamsFirst); });
            }
            catch (const std::system_error&)
            {
                break;
            }
        }
    };

    start (fileThreads, false);
    start (streamThreads, true);

    if (threads.empty())
        work (true);
}

RenderPool::~RenderPool()
{
    for (auto& thread : threads)
        thread.join();
}

bool RenderPool::runNext (std::vector<int>& queue, std::atomic<std::size_t>& next)
{
    const auto index = next++;

    if (index >= queue.size())
        return false;

    run (queue[index]);
    return true;
}

void RenderPool::work (bool streamsFirst)
{
    if (streamsFirst)
        while (runNext (streams, nextStream))
            ;

    while (runNext (files, nextFile))
        ;

    while (runNext (streams, nextStream))
        ;
}

int RenderPool::usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO (&set);

    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return std::max (1, CPU_COUNT (&set));

    return std::max (1, (int) std::thread::hardware_concurrency());
}

int RenderPool::streamSlots (int streamCount, int fileThreads)
{
    rlimit limit {};
    int descriptors = 1024;

    if (getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        descriptors = (int) std::min<rlim_t> (limit.rlim_cur, 1 << 20);

    if (streamCount <= 0)
        return 0;

    const int budget = (descriptors - descriptorsKept) / descriptorsPerJob - fileThreads;
    return std::clamp (budget, 1, streamCount);
}

void RenderPool::raiseOpenFileLimit()
{
    rlimit limit {};

    if (getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        setrlimit (RLIMIT_NOFILE, &limit);
    }
}
