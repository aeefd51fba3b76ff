#pragma once

// What every picture generator does around its drawing: the command line naming the output
// folder, the framework started, the folder made, and each picture written as a PNG with a
// line saying so.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace GeneratorOutput
{
    // Writes the picture as a PNG in place of the file; says "wrote FILE", or "cannot write
    // FILE" on stderr.
    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << "wrote " << file.getFullPathName() << "\n";
        return true;
    }

    // The main() of a generator whose one argument is its output folder: 2 with the usage line
    // for other arguments, 1 when the folder cannot be made, otherwise what draw returns (called
    // with the framework started).
    inline int intoOutputFolder (int argc, char** argv, const char* program,
                                 const std::function<int (const juce::File& folder)>& draw)
    {
        if (argc != 2)
        {
            std::cerr << "usage: " << program << " <output folder>\n";
            return 2;
        }

        juce::ScopedJuceInitialiser_GUI juceRuntime;

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        return draw (folder);
    }
}
