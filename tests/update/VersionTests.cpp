#include <gtest/gtest.h>

#include <update/Versions.h>

namespace
{
    struct VersionCase
    {
        const char* a;
        const char* b;
        int expected;
    };

    class CompareVersions : public ::testing::TestWithParam<VersionCase> {};

    TEST_P (CompareVersions, OrdersAndIsAntisymmetric)
    {
        const auto& c = GetParam();
        EXPECT_EQ (bwupdate::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (bwupdate::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CompareVersions, ::testing::Values (
        VersionCase { "1.0", "1.0.0", 0 },
        VersionCase { "1.10", "1.9", 1 },
        VersionCase { "v2.0", "2", 0 },
        VersionCase { "V2.0", "2", 0 },
        VersionCase { "2.0-beta", "2.0", 0 },
        VersionCase { "1.2.3a", "1.2.3", 0 },
        VersionCase { "rc1", "0", 0 },
        VersionCase { "", "0.0.0", 0 },
        VersionCase { "0.0.1", "0", 1 },
        VersionCase { "1..2", "1.0.2", 0 },
        VersionCase { "  1.2.0  ", "1.2", 0 },
        VersionCase { "1.0.1", "1.0.0", 1 },
        VersionCase { "1.2.0", "1.3.0", -1 },
        VersionCase { "1.", "1.0", 0 },
        VersionCase { "10", "9.99", 1 },
        // Components beyond the int range saturate instead of wrapping to negative.
        VersionCase { "99999999999", "2147483646", 1 }));

    TEST (ParseVersion, KeepsEmptyTokensAndReadsLeadingDigitsOnly)
    {
        EXPECT_EQ (bwupdate::parseVersion (""), juce::Array<int>());
        EXPECT_EQ (bwupdate::parseVersion ("v1..2."), juce::Array<int> ({ 1, 0, 2, 0 }));
        EXPECT_EQ (bwupdate::parseVersion (" 3a.b4. 5"), juce::Array<int> ({ 3, 0, 0 }));
        EXPECT_EQ (bwupdate::parseVersion ("12.034"), juce::Array<int> ({ 12, 34 }));
    }
}
