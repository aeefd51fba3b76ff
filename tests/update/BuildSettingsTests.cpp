#include <gtest/gtest.h>

#include <update/BuildSettings.h>

namespace
{
    // Offers are compared against the checker's version: if it lagged behind the version the
    // application reports, the running release itself would be offered as an update.
    TEST (BuildSettings, CheckerVersionIsTheApplicationVersion)
    {
        EXPECT_STREQ (bwupdate::thisProductVersion, JucePlugin_VersionString);
    }
}
