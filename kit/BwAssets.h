#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's embedded fonts and textures. Each is made on first use and kept until exit;
// the JUCE types returned are reference-counted, so copies are cheap.
namespace BwAssets
{
    juce::Font oswald (float height);
    juce::Font bebasNeue (float height);
    juce::Font righteous (float height);
    juce::Font spaceMonoBold (float height);

    // Makes the embedded Oswald the process's default sans-serif typeface, so every text that
    // asks for the default font (window title, menus, dialogs, the framework's own widgets)
    // draws from our own bytes and never depends on the system's fonts or their set-up. Call
    // before the first window is shown; repeated calls cost nothing.
    void useKitTypefaceByDefault();

    // The decoded "fx_wood.png" (a null image if it could not be decoded).
    juce::Image woodTexture();

    // A 128 x 128 tile of black and white grain with random alpha, made from a fixed seed.
    juce::Image noiseTile();

    // Bytes of an embedded file by its file name ("fx_wood.png"); null and 0 if there is none.
    const char* getResource (const char* fileName, int& sizeInBytes);

    // A font from a typeface at a height; without a typeface, the bold default sans-serif
    // (or the bold default monospaced face) of that height.
    juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height, bool monospacedFallback = false);
} // namespace BwAssets
