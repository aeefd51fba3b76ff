#include "EditorTestSupport.h"
#include "editor/VelmorFace.h"

#include <gtest/gtest.h>

namespace
{
    // Left half red, right half blue: shows where the picture lands.
    juce::Image twoToneImage()
    {
        juce::Image image (juce::Image::RGB, 200, 128, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (100, 0, 100, 128);
        return image;
    }

    struct FaceTest : ::testing::Test
    {
        FaceTest()
        {
            face.setSize (750, 480);
            face.onLogoClick = [this] { ++clicks; };
        }

        VelmorFace face;
        int clicks = 0;
    };
}

TEST_F (FaceTest, OnlyAReleaseOnTheLogoPlateOpensTheAboutBox)
{
    // s = 0.75: the plate spans x 642 to 750 and y 352.5 to 465.
    struct Case { const char* what; juce::Point<float> release, press; bool opens; };
    const Case cases[] = {
        { "top-left corner 856/470 is inside", { 642.0f, 352.5f }, { 642.0f, 352.5f }, true },
        { "right edge 1000 is outside", { 750.0f, 400.0f }, { 700.0f, 400.0f }, false },
        { "bottom edge 620 is outside", { 700.0f, 465.0f }, { 700.0f, 400.0f }, false },
        { "just left of the plate", { 641.9f, 400.0f }, { 641.9f, 400.0f }, false },
        { "just above the plate", { 700.0f, 352.4f }, { 700.0f, 352.4f }, false },
        { "press on the plate, release outside", { 300.0f, 200.0f }, { 700.0f, 400.0f }, false },
        { "press outside, release on the plate", { 749.0f, 464.0f }, { 100.0f, 100.0f }, true },
        { "outside 1000/620 in design units", { 750.0f, 465.0f }, { 750.0f, 465.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clicks = 0;
        face.mouseUp (editortest::mouseAt (face, c.release, c.press));
        EXPECT_EQ (clicks, c.opens ? 1 : 0);
    }

    face.onLogoClick = nullptr;
    face.mouseUp (editortest::mouseAt (face, { 700.0f, 400.0f })); // nothing to call: no crash
}

TEST_F (FaceTest, PictureIsStretchedEdgeToEdgeAtEveryScale)
{
    face.image = twoToneImage();
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto image = editortest::snapshot (face, scale);
        const auto w = image.getWidth(), h = image.getHeight();
        // Resampling may soften the outermost pixel a little, but it is still the picture.
        auto near = [&] (int x, int y, juce::Colour expected)
        {
            const auto c = image.getPixelAt (x, y);
            return c.getAlpha() >= 245 && editortest::colourDistance (c, expected) <= 8.0f;
        };
        EXPECT_TRUE (near (0, 0, juce::Colours::red));
        EXPECT_TRUE (near (0, h - 1, juce::Colours::red));
        EXPECT_TRUE (near (w / 2 - 3, h / 2, juce::Colours::red));
        EXPECT_TRUE (near (w / 2 + 3, h / 2, juce::Colours::blue));
        EXPECT_TRUE (near (w - 1, 0, juce::Colours::blue));
    }
}

TEST_F (FaceTest, UndecodablePictureLeavesAFlatFaceWithThePlate)
{
    face.image = juce::ImageCache::getFromMemory ("not a png", 9);
    ASSERT_FALSE (face.image.isValid());

    const auto image = editortest::snapshot (face);
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0xff17110c));
    EXPECT_EQ (image.getPixelAt (600, 50), juce::Colour (0xff17110c));
    // The plate's gradient starts lighter at its top-left corner.
    EXPECT_LT (editortest::colourDistance (image.getPixelAt (643, 354), juce::Colour (0xff2b211a)), 6.0f);
}

TEST_F (FaceTest, LogoTextIsRightAlignedTo985Units)
{
    face.font = juce::Font (14.0f);
    const auto image = editortest::snapshot (face);

    // Product name rows 364.5 to 402 and subtitle rows 411 to 427.5, right edge at 738.75.
    for (const auto& rows : { juce::Range<int> (365, 402), juce::Range<int> (411, 427) })
    {
        int rightmost = -1;
        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            for (int x = 600; x < 750; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                    rightmost = std::max (rightmost, x);
        EXPECT_GE (rightmost, 728);
        EXPECT_LE (rightmost, 739);
    }
}

TEST_F (FaceTest, ANewPictureOrFontShowsOnTheNextPaint)
{
    face.image = twoToneImage();
    EXPECT_EQ (editortest::snapshot (face).getPixelAt (100, 100), juce::Colours::red);

    juce::Image green (juce::Image::RGB, 20, 20, true);
    green.clear (green.getBounds(), juce::Colours::green);
    face.image = green;
    EXPECT_EQ (editortest::snapshot (face).getPixelAt (100, 100), juce::Colours::green);

    const auto countBright = [&]
    {
        const auto image = editortest::snapshot (face);
        int n = 0;
        for (int y = 365; y < 402; ++y)
            for (int x = 642; x < 750; ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
        return n;
    };
    face.font = juce::Font (10.0f);
    const auto small = countBright();
    face.font = juce::Font (20.0f); // only the typeface counts: the name is drawn 42 units high either way
    face.font = juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold);
    EXPECT_NE (countBright(), small);
}
