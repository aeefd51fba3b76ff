// Leaks that LeakSanitizer reports at exit in a sanitizer build and that are not ours: both
// are in the framework's LV2 host (JUCE 7.0.5), which this program is the one user of. The
// sanitizer's runtime asks for this list by name; without the sanitizer nothing calls it.
//   - Port::getScalePoints never frees the scale-point collection lilv hands it per port.
//   - World::loadAllFromPaths has lilv load the plug-in classes again at every search of
//     the paths, which drops the previous set without freeing it.

// NOLINTNEXTLINE(bugprone-reserved-identifier, readability-identifier-naming): the runtime's name
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:juce::lv2_host::Port::getScalePoints\n"
           "leak:juce::lv2_host::World::loadAllFromPaths\n";
}
