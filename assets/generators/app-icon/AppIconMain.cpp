// Writes the application icon at every installed size as velmor-<size>.png, and the
// scalable one as velmor.svg.
// Usage: velmor-app-icon <output folder>

#include "assets/generators/output/GeneratorOutput.h"
#include "assets/generators/app-icon/AppIcon.h"

#include <iostream>

int main (int argc, char** argv)
{
    return GeneratorOutput::intoOutputFolder (
        argc, argv, "velmor-app-icon",
        [] (const juce::File& folder)
        {
            for (const auto size : AppIcon::sizes)
                if (! GeneratorOutput::writePng (AppIcon::render (size),
                                                 folder.getChildFile ("velmor-" + juce::String (size) + ".png")))
                    return 1;

            const auto svg = folder.getChildFile ("velmor.svg");
            if (! svg.replaceWithText (AppIcon::renderSvg(), false, false, "\n"))
            {
                std::cerr << "cannot write " << svg.getFullPathName() << "\n";
                return 1;
            }

            std::cout << "wrote " << svg.getFullPathName() << "\n";
            return 0;
        });
}
