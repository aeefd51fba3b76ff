#pragma once

// Constants fixed when the program is built (see update/CMakeLists.txt).
namespace bwupdate
{
    /** The maker's site, "https://" and host only; relative feed paths are appended to it. */
    extern const char* const siteBaseUrl;

    /** Where the feed lives unless BRIMWOLD_UPDATE_FEED says otherwise. */
    extern const char* const defaultFeedUrl;

    /** False in a build without the update checker (a distribution's package, whose updates
        come from its package manager): no check is ever made and no update offered. */
    extern const bool checksBuiltIn;

    /** Names the per-platform block of a product entry: the platform this build runs on. */
    extern const char* const platformKey;
}
