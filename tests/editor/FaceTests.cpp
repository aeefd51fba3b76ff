/*
 * Tests the faceplate component alone, without an editor or processor: which mouse releases count
 * as a click on the logo plate, and how the picture, the plate and the logo text are painted. The
 * fixture fixes the size at 750 x 480, where a design unit is 0.75 px, and the pixel positions in
 * the tests rest on that. Clicks are counted through the face's callback, and painting is judged
 * by reading pixels from snapshots.
 */
#include "tests/editor/EditorTestSupport.h"
#include "editor/VelmorFace.h"

#include <gtest/gtest.h>

namespace
{
    // Left half red, right half blue: shows where the picture lands.
    juce::Image twoToneImage()
    {
        // 200 x 128 has the same proportions as the 750 x 480 face, so stretching is even and the
        // colour seam lands in the middle.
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
    // The face is 750 px wide: 0.75 px per design unit.
    constexpr auto plate = FaceplateLayout::logoPlate;
    const auto left = plate.x * 0.75f, top = plate.y * 0.75f;
    const auto right = plate.right() * 0.75f, bottom = plate.bottom() * 0.75f;
    const juce::Point<float> inside { (left + right) / 2.0f, (top + bottom) / 2.0f };

    // Only the release point decides. The plate owns its left and top edges but not its right and
    // bottom ones, so the exact corner at left, top opens the box and the one at right, bottom
    // does not.
    struct Case
    {
        const char* what;
        juce::Point<float> release, press;
        bool opens;
    };
    const Case cases[] = {
        { "top-left corner is inside", { left, top }, { left, top }, true },
        { "right edge is outside", { right, inside.y }, inside, false },
        { "bottom edge is outside", { inside.x, bottom }, inside, false },
        { "just left of the plate", { left - 0.1f, inside.y }, { left - 0.1f, inside.y }, false },
        { "just above the plate", { inside.x, top - 0.1f }, { inside.x, top - 0.1f }, false },
        { "press on the plate, release outside", { 300.0f, 200.0f }, inside, false },
        { "press outside, release on the plate", { right - 1.0f, bottom - 1.0f }, { 100.0f, 100.0f }, true },
        { "bottom-right corner is outside", { right, bottom }, { right, bottom }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The fixture lives through the whole loop, so the count must start again for each case.
        clicks = 0;
        face.mouseUp (EditorTestSupport::mouseAt (face, c.release, c.press));
        EXPECT_EQ (clicks, c.opens ? 1 : 0);
    }

    face.onLogoClick = nullptr;
    face.mouseUp (EditorTestSupport::mouseAt (face, inside)); // nothing to call: no crash
}

TEST_F (FaceTest, PictureIsStretchedEdgeToEdgeAtEveryScale)
{
    face.image = twoToneImage();
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // The component keeps its size and only the rendering scale changes, so the corners are
        // taken from the image's own width and height.
        const auto image = EditorTestSupport::snapshot (face, scale);
        const auto w = image.getWidth(), h = image.getHeight();
        // Resampling may soften the outermost pixel a little, but it is still the picture.
        auto near = [&] (int x, int y, juce::Colour expected)
        {
            const auto c = image.getPixelAt (x, y);
            // The alpha check catches an edge the picture does not fully cover, where the pixel
            // would be partly transparent.
            return c.getAlpha() >= 245 && EditorTestSupport::colourDistance (c, expected) <= 8.0f;
        };
        EXPECT_TRUE (near (0, 0, juce::Colours::red));
        EXPECT_TRUE (near (0, h - 1, juce::Colours::red));
        // Three pixels either side of the middle keeps clear of the blend that resampling makes at
        // the seam.
        EXPECT_TRUE (near (w / 2 - 3, h / 2, juce::Colours::red));
        EXPECT_TRUE (near (w / 2 + 3, h / 2, juce::Colours::blue));
        EXPECT_TRUE (near (w - 1, 0, juce::Colours::blue));
    }
}

TEST_F (FaceTest, UndecodablePictureLeavesAFlatFaceWithThePlate)
{
    // 9 is the length of the text, without its terminator. No image format matches it, so an
    // invalid image comes back.
    face.image = juce::ImageCache::getFromMemory ("not a png", 9);
    ASSERT_FALSE (face.image.isValid());

    const auto image = EditorTestSupport::snapshot (face);
    EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0xff17110c));
    EXPECT_EQ (image.getPixelAt (600, 50), juce::Colour (0xff17110c));
    // The plate's gradient starts lighter at its top-left corner.
    EXPECT_LT (EditorTestSupport::colourDistance (image.getPixelAt (643, 354), juce::Colour (0xff2b211a)), 6.0f);
}

TEST_F (FaceTest, LogoTextIsRightAlignedTo985Units)
{
    face.font = juce::Font (14.0f);
    const auto image = EditorTestSupport::snapshot (face);

    // Product name rows 364.5 to 402 and subtitle rows 411 to 427.5, right edge at 738.75.
    for (const auto& rows : { juce::Range<int> (365, 402), juce::Range<int> (411, 427) })
    {
        // Stays at -1 if no bright pixel is found, so missing text fails the lower limit.
        int rightmost = -1;
        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            for (int x = 600; x < 750; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                    rightmost = std::max (rightmost, x);
        // 985 units are 738.75 px, so column 738 is the last the text should reach. The lower
        // limit leaves some ten pixels, as a glyph's last bright pixel can fall short of the
        // alignment edge.
        EXPECT_GE (rightmost, 728);
        EXPECT_LE (rightmost, 739);
    }
}

TEST_F (FaceTest, ANewPictureOrFontShowsOnTheNextPaint)
{
    face.image = twoToneImage();
    // This first paint matters: anything the face kept from it would still show red at the same
    // point after the swap.
    EXPECT_EQ (EditorTestSupport::snapshot (face).getPixelAt (100, 100), juce::Colours::red);

    // A different size from the first picture, so the new one must also be stretched afresh to
    // reach the sampled point.
    juce::Image green (juce::Image::RGB, 20, 20, true);
    green.clear (green.getBounds(), juce::Colours::green);
    face.image = green;
    EXPECT_EQ (EditorTestSupport::snapshot (face).getPixelAt (100, 100), juce::Colours::green);

    // Counts bright pixels in the product name's rows. The picture behind is the same for both
    // counts, so only the text can make them differ.
    const auto countBright = [&]
    {
        const auto image = EditorTestSupport::snapshot (face);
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
