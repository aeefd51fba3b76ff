// Writes the application icon at every installed size as velmor-<size>.png, and the
// scalable one as velmor.svg.
// Usage: velmor-app-icon <output folder>

#include "assets/generators/app-icon/AppIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmor-app-icon <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto size : AppIcon::sizes)
    {
        const auto file = folder.getChildFile ("velmor-" + juce::String (size) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (AppIcon::render (size), stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote " << file.getFullPathName() << "\n";
    }

    const auto svg = folder.getChildFile ("velmor.svg");
    if (! svg.replaceWithText (AppIcon::renderSvg(), false, false, "\n"))
    {
        std::cerr << "cannot write " << svg.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << svg.getFullPathName() << "\n";
    return 0;
}
