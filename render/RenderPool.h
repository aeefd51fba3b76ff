#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Runs the jobs of a batch. The files share one thread for each processor the process may run
// on. Streams wait for their writers, so they run in slots of their own, as many as the open-file
// limit allows: a FIFO nobody writes to holds up only its slot, and any number of streams is
// rendered, each waiting for a free slot. A thread whose own queue is empty helps with the other.
class RenderPool
{
public:
    RenderPool (std::vector<int> files, std::vector<int> streams, std::function<void (int)> run);

    // Waits for every job.
    ~RenderPool();

    RenderPool (const RenderPool&) = delete;
    RenderPool& operator= (const RenderPool&) = delete;

    // The processors this process may run on (its affinity mask, as taskset or a container's
    // CPU set leave it), at least 1.
    static int usableProcessors();

    // How many streams may be open at once: each holds a few descriptors while it runs.
    static int streamSlots (int streams, int fileThreads);

    // Lets the process open as many files as its hard limit allows (it uses no select()).
    static void raiseOpenFileLimit();

private:
    void work (bool streamsFirst);
    bool runNext (std::vector<int>& queue, std::atomic<std::size_t>& next);

    std::vector<int> files, streams;
    std::atomic<std::size_t> nextFile { 0 }, nextStream { 0 };
    std::function<void (int)> run;
    std::vector<std::thread> threads;
};
