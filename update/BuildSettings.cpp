/*
 * Turns the build system's preprocessor definitions into linkable constants, with the platform key
 * picked by JUCE's platform macros.
 */
#include "update/BuildSettings.h"

#include <juce_core/juce_core.h>

#ifndef BWUPDATE_SITE_BASE_URL
#error "The update build settings come from update/CMakeLists.txt"
#endif

namespace bwupdate
{
    const char* const siteBaseUrl = BWUPDATE_SITE_BASE_URL;
    const char* const defaultFeedUrl = BWUPDATE_SITE_BASE_URL "/updates.json";
    // Any nonzero definition turns the checks on.
    const bool checksBuiltIn = BWUPDATE_CHECKS != 0;

#if JUCE_WINDOWS
    const char* const platformKey = "win";
#elif JUCE_MAC
    const char* const platformKey = "mac";
#else
    const char* const platformKey = "linux";
#endif
}
