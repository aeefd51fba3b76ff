// What loading the LV2 plug-in costs a host: the time and resident memory of the first
// instance (which loads the binary) and of each further one, through lilv as hosts load it.
//
// usage: velmor-lv2-load BUNDLE-PARENT-FOLDER [INSTANCES]   (default 32 instances)

#include <lilv/lilv.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // The second field of statm counts resident pages, so it is multiplied by the page size: 2560
    // pages of 4096 bytes are 10 MB. Returns 0 if the file cannot be read.
    double residentMegabytes()
    {
        long pages = 0, resident = 0;

        if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (statm);
        }

        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    // The steady clock never jumps when the system time is adjusted.
    double millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: velmor-lv2-load BUNDLE-PARENT-FOLDER [INSTANCES]\n");
        return 2;
    }

    // At least 2, because the averages divide by count - 1; text that is not a number reads as 0
    // and so becomes 2 as well.
    const int count = argc > 2 ? std::max (2, std::atoi (argv[2])) : 32;
    // lilv takes absolute folders only.
    char folder[PATH_MAX];

    if (realpath (argv[1], folder) == nullptr)
    {
        std::fprintf (stderr, "velmor-lv2-load: no folder %s\n", argv[1]);
        return 1;
    }

    // Must come before lilv_world_load_all, which searches this path. It replaces any inherited
    // value, so only the given folder is searched.
    setenv ("LV2_PATH", folder, 1);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, VELMOR_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "velmor-lv2-load: no Velmor plug-in under %s\n", argv[1]);
        return 1;
    }

    std::vector<LilvInstance*> instances;
    // Taken after discovery, so lilv's own data is not charged to the first instance.
    const double before = residentMegabytes();
    auto start = std::chrono::steady_clock::now();
    instances.push_back (lilv_plugin_instantiate (plugin, 48000.0, nullptr));
    const double firstMs = millisecondsSince (start);
    const double afterFirst = residentMegabytes();

    start = std::chrono::steady_clock::now();

    for (int i = 1; i < count; ++i)
        instances.push_back (lilv_plugin_instantiate (plugin, 48000.0, nullptr));

    // The first instance is left out: with 32, this averages over 31.
    const double furtherMs = millisecondsSince (start) / (count - 1);
    const double afterAll = residentMegabytes();

    // Checked after both measurements, so no figures are printed if any instance failed.
    for (auto* instance : instances)
        if (instance == nullptr)
        {
            std::fprintf (stderr, "velmor-lv2-load: an instance could not be made\n");
            return 1;
        }

    std::printf ("first instance:   %.2f ms, +%.2f MB resident\n", firstMs, afterFirst - before);
    std::printf ("further (of %d):  %.3f ms, +%.1f kB resident each\n", count, furtherMs,
                 (afterAll - afterFirst) * 1024.0 / (count - 1));

    // Instances go before the world that their plug-in description belongs to.
    for (auto* instance : instances)
        lilv_instance_free (instance);

    lilv_node_free (uri);
    lilv_world_free (world);
    return 0;
}
