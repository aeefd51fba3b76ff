// Writes the faceplate picture as a PNG.
// Usage: velmor-faceplate-art <output.png> [caption-font.ttf]

#include "assets/generators/output/GeneratorOutput.h"
#include "assets/generators/faceplate-art/FaceplateArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Returns 2 for a missing argument, 1 for an unreadable font or a failed write, and 0 on success.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: velmor-faceplate-art <output.png> [caption-font.ttf]\n";
        return 2;
    }

    // Set up before fonts and graphics are used, and kept alive until main returns.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // Stays null without a font argument; the artwork then falls back to a bold default font.
    juce::Typeface::Ptr typeface;
    if (argc >= 3)
    {
        juce::MemoryBlock fontData;
        if (! juce::File (juce::String (argv[2])).loadFileAsData (fontData))
        {
            std::cerr << "cannot read font " << argv[2] << "\n";
            return 1;
        }
        typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    }

    const auto image = FaceplateArtwork::render (typeface);

    // A relative path is resolved against the working directory; an absolute one is taken as it
    // is.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    return GeneratorOutput::writePng (image, output) ? 0 : 1;
}
