#include "BuildSettings.h"

#include <juce_core/juce_core.h>

#if ! defined(BWUPDATE_SITE_BASE_URL) || ! defined(BWUPDATE_PRODUCT_KEY) || ! defined(BWUPDATE_PRODUCT_VERSION)
#error "The update build settings come from update/CMakeLists.txt"
#endif

namespace bwupdate
{
    const char* const siteBaseUrl = BWUPDATE_SITE_BASE_URL;
    const char* const defaultFeedUrl = BWUPDATE_SITE_BASE_URL "/updates.json";

#if JUCE_WINDOWS
    const char* const platformKey = "win";
#elif JUCE_MAC
    const char* const platformKey = "mac";
#else
    const char* const platformKey = "linux";
#endif

    const char* const thisProductKey = BWUPDATE_PRODUCT_KEY;
    const char* const thisProductVersion = BWUPDATE_PRODUCT_VERSION;
}
