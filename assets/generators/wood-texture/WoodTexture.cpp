// Writes the kit's wood texture: a seamless 480 x 480 warm brown grain with horizontal waves.
// Usage: velmor-wood-texture <output.png>
// Fixed seed and integer-periodic noise, so the picture is the same on every run and tiles
// without seams in both directions.

#include "assets/generators/output/GeneratorOutput.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    constexpr int size = 480;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Value noise on a lattice that wraps around, so it repeats exactly every `period` cells.
    struct PeriodicNoise
    {
        PeriodicNoise (int periodX, int periodY, juce::Random& random)
            : px (periodX),
              py (periodY),
              values ((size_t) (periodX * periodY))
        {
            for (auto& v : values)
                v = random.nextFloat() * 2.0f - 1.0f;
        }

        // u, v in 0..1 across the tile.
        double at (double u, double v) const
        {
            const auto x = u * px, y = v * py;
            const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
            const auto fx = smooth (x - x0), fy = smooth (y - y0);

            const auto a = lattice (x0, y0), b = lattice (x0 + 1, y0);
            const auto c = lattice (x0, y0 + 1), d = lattice (x0 + 1, y0 + 1);
            return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
        }

    private:
        static double smooth (double t) { return t * t * (3.0 - 2.0 * t); }

        double lattice (int x, int y) const
        {
            x = ((x % px) + px) % px;
            y = ((y % py) + py) % py;
            return values[(size_t) y * (size_t) px + (size_t) x];
        }

        int px, py;
        std::vector<float> values;
    };

    juce::Colour mix (juce::Colour a, juce::Colour b, double t)
    {
        return a.interpolatedWith (b, (float) juce::jlimit (0.0, 1.0, t));
    }

    juce::Image makeWood()
    {
        juce::Random random (480017);

        // Long, lazy waves across the board and a finer wobble on top of them.
        PeriodicNoise warpBroad (3, 4, random);
        PeriodicNoise warpFine (8, 6, random);
        // Growth rings: density varies slowly along the grain.
        PeriodicNoise ringDensity (2, 5, random);
        // Fibres: stretched along x (few cells), dense across y (many cells).
        PeriodicNoise fibres (6, 160, random);
        PeriodicNoise pores (24, 240, random);
        PeriodicNoise stain (4, 3, random);

        const juce::Colour dark (0xff3f2413), mid (0xff6b4123), light (0xff94633a), honey (0xffa8743f);
        constexpr int rings = 16; // whole number, so the pattern repeats vertically

        juce::Image image (juce::Image::RGB, size, size, false);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const auto u = x / (double) size, v = y / (double) size;

                const auto wave = 0.030 * std::sin (twoPi * (u * 2.0 + 0.35 * warpBroad.at (u, v))) +
                                  0.028 * warpBroad.at (u, v) + 0.012 * warpFine.at (u, v);
                const auto grain = (v + wave) * rings + 0.6 * ringDensity.at (u, v);
                const auto phase = grain - std::floor (grain);

                // Late wood: a thin dark band that ends sharply and fades out slowly into the
                // broad, pale early wood of the next ring.
                const auto sharpSide = std::exp (-std::pow (phase / 0.035, 2.0));
                const auto softSide = 0.55 * std::exp (-std::pow ((1.0 - phase) / 0.16, 2.0));
                auto colour = mix (light, mid, 0.55 + 0.45 * stain.at (u, v));
                colour = mix (colour, dark, 0.8 * juce::jmax (sharpSide, softSide));

                const auto fibre = fibres.at (u, v + 0.4 * wave);
                colour = fibre > 0 ? mix (colour, honey, 0.25 * fibre) : mix (colour, dark, -0.30 * fibre);

                const auto pore = pores.at (u, v + 0.4 * wave);
                if (pore > 0.55)
                    colour = mix (colour, dark, (pore - 0.55) * 1.2);

                image.setPixelAt (x, y, colour);
            }
        }

        return image;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmor-wood-texture <output.png>\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    return GeneratorOutput::writePng (makeWood(), target) ? 0 : 1;
}
