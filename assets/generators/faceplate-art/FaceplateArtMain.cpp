// Writes the faceplate picture as a PNG.
// Usage: velmor-faceplate-art <output.png> [caption-font.ttf]

#include "assets/generators/faceplate-art/FaceplateArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: velmor-faceplate-art <output.png> [caption-font.ttf]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;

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

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight()
              << ")\n";
    return 0;
}
