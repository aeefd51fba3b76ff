#pragma once

#include <juce_core/juce_core.h>

// Who a kit editor is for, handed to BwEditorBase by the product: the frame prints the name
// and the version; the update key is the product's entry in its maker's update feed, for the
// product's own update notice.
struct BwProduct
{
    juce::String name;
    juce::String version;
    juce::String updateKey;
};
