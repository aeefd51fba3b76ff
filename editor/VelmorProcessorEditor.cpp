#include "processor/VelmorProcessor.h"

#include "editor/VelmorEditor.h"

// Kept apart from the processor so that builds which need only the audio side (the fuzzer)
// can leave the editor out.
juce::AudioProcessorEditor* VelmorProcessor::createEditor()
{
    return new VelmorEditor (*this);
}
