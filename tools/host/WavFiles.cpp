/*
 * Moves whole audio files between disk and memory through JUCE's format classes, reporting failure
 * through the return value.
 */
#include "WavFiles.h"

std::optional<AudioFile> readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // Buffer sizes are int, so a longer file is refused before the casts below could cut its
    // length.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return std::nullopt;

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        return std::nullopt;

    return result;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // FileOutputStream adds to the end of an existing file, so the old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) samples.getNumChannels(),
                                                                          32, {}, 0));
    if (writer == nullptr)
        return false;

    // The writer owns the stream from here; until then the unique_ptr frees it on failure.
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}
