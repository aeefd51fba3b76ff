/*
 * Pins down how version strings are split into numbers and ordered. Each table row is compared in
 * both directions, so it states one expected result and the mirrored one is checked with it. The
 * parser has its own test because the comparison treats missing components as zero, which hides
 * how many were read.
 */
#include <gtest/gtest.h>

#include "update/Versions.h"

namespace
{
    struct VersionCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and hold
        // only letters, digits and underscores.
        const char* name;
        const char* a;
        const char* b;
        int expected;
    };

    // GoogleTest finds this through argument-dependent lookup and prints the two versions instead
    // of the struct's raw bytes.
    void PrintTo (const VersionCase& c, std::ostream* os)
    {
        *os << "\"" << c.a << "\" vs \"" << c.b << "\"";
    }

    class CompareVersions : public ::testing::TestWithParam<VersionCase>
    {
    };

    TEST_P (CompareVersions, OrdersAndIsAntisymmetric)
    {
        const auto& c = GetParam();
        EXPECT_EQ (bwupdate::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // For "1.10" against "1.9" the swapped call must give -1; a tie stays 0.
        EXPECT_EQ (bwupdate::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, CompareVersions,
        ::testing::Values (
            VersionCase { "MissingComponentsAreZero", "1.0", "1.0.0", 0 },
            VersionCase { "ComponentsCompareAsNumbers", "1.10", "1.9", 1 },
            VersionCase { "LowerCaseVIsIgnored", "v2.0", "2", 0 },
            VersionCase { "UpperCaseVIsIgnored", "V2.0", "2", 0 },
            VersionCase { "SuffixAfterDashIsIgnored", "2.0-beta", "2.0", 0 },
            VersionCase { "LettersAfterDigitsAreIgnored", "1.2.3a", "1.2.3", 0 },
            VersionCase { "NoDigitsIsZero", "rc1", "0", 0 }, VersionCase { "EmptyIsZero", "", "0.0.0", 0 },
            VersionCase { "PatchAboveZero", "0.0.1", "0", 1 },
            VersionCase { "EmptyComponentIsZero", "1..2", "1.0.2", 0 },
            VersionCase { "SurroundingBlanksAreIgnored", "  1.2.0  ", "1.2", 0 },
            VersionCase { "NewerPatch", "1.0.1", "1.0.0", 1 }, VersionCase { "OlderMinor", "1.2.0", "1.3.0", -1 },
            VersionCase { "TrailingDot", "1.", "1.0", 0 }, VersionCase { "MajorOutweighsMinor", "10", "9.99", 1 },
            // Components beyond the int range saturate instead of wrapping to negative.
            VersionCase { "HugeComponentSaturates", "99999999999", "2147483646", 1 }),
        [] (const ::testing::TestParamInfo<VersionCase>& c) { return std::string (c.param.name); });

    TEST (ParseVersion, KeepsEmptyTokensAndReadsLeadingDigitsOnly)
    {
        EXPECT_EQ (bwupdate::parseVersion (""), juce::Array<int>());
        EXPECT_EQ (bwupdate::parseVersion ("v1..2."), juce::Array<int> ({ 1, 0, 2, 0 }));
        // "b4" does not start with a digit and gives 0. So does the last token, where a blank
        // precedes the 5: only blanks around the whole string are dropped.
        EXPECT_EQ (bwupdate::parseVersion (" 3a.b4. 5"), juce::Array<int> ({ 3, 0, 0 }));
        EXPECT_EQ (bwupdate::parseVersion ("12.034"), juce::Array<int> ({ 12, 34 }));
    }
}
