#pragma once

#include <juce_core/juce_core.h>

// The one list of tape types; index 0, 1, 2 everywhere (parameter choices, engine tables,
// tape buttons).
inline const juce::StringArray tapeTypeNames { "Ferric", "Chrome", "Metal" };
