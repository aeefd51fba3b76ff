/*
 * Reads FLAC files through libFLAC and presents them as a JUCE audio reader. Opening the file runs
 * the decoder through the metadata, which sets the format fields and the number of queues. A read
 * then takes samples from the queues, one per channel, and asks for another frame whenever they
 * run dry. The decoder delivers through static callbacks that get the reader back from the client
 * data pointer. All of them run inside calls the reader itself makes, so they share its state
 * without locks.
 */
#include "FlacReader.h"

#include <FLAC/stream_decoder.h>

#include <vector>

namespace
{
    // Decodes frame by frame into a small queue; reads are served from it in order, and a
    // read elsewhere in the file seeks the decoder first.
    class FlacReader : public juce::AudioFormatReader
    {
    public:
        // The base class gets no stream, because libFLAC opens and reads the file by itself.
        FlacReader() : AudioFormatReader (nullptr, "FLAC file") {}

        // Also cleans up after a failed open, when the decoder may exist without being
        // initialised.
        ~FlacReader() override
        {
            if (decoder != nullptr)
            {
                FLAC__stream_decoder_finish (decoder);
                FLAC__stream_decoder_delete (decoder);
            }
        }

        // Must succeed before any read. The object's address is handed to the decoder here, so the
        // reader must not move afterwards.
        bool open (const juce::File& file)
        {
            decoder = FLAC__stream_decoder_new();

            if (decoder == nullptr)
                return false;

            if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(),
                                                writeCallback, metadataCallback, errorCallback, this)
                != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                return false;

            // The format fields are filled by metadataCallback during this call, so they can be
            // judged only after it.
            if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || ! sawStreamInfo)
                return false;

            return numChannels > 0 && sampleRate > 0.0 && bitsPerSample > 0 && bitsPerSample <= 32;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Reads that follow on from each other match queueStart and need no seek, which keeps
            // plain playback cheap.
            if (startSampleInFile != queueStart && ! seekTo (startSampleInFile))
                return false;

            while (numSamples > 0)
            {
                if (queuedFrames() == 0 && ! decodeNextFrame())
                {
                    // Past the end: silence, as JUCE's own readers give.
                    for (int c = 0; c < numDestChannels; ++c)
                        if (destChannels[c] != nullptr)
                            juce::zeromem (destChannels[c] + startOffsetInDestBuffer, sizeof (int) * (size_t) numSamples);
                    return true;
                }

                // Takes what is queued and loops for the rest. With frames of 4096, a fifth read
                // of 1000 gets the 96 left over and then 904 from the next frame.
                const int n = juce::jmin (numSamples, queuedFrames());

                for (int c = 0; c < numDestChannels; ++c)
                {
                    // JUCE may pass null for a channel the caller does not want.
                    if (destChannels[c] == nullptr)
                        continue;

                    // A destination beyond the file's channels repeats the last one: for a mono
                    // file, channel 1 gives min (1, 0) = 0, so both sides get the same samples.
                    const auto& source = queue[(size_t) juce::jmin (c, (int) numChannels - 1)];
                    std::copy_n (source.begin() + queueReadIndex, n, destChannels[c] + startOffsetInDestBuffer);
                }

                // Both positions move by the same n, so queueStart remains the file position of
                // the next unread sample.
                queueReadIndex += n;
                queueStart += n;
                startOffsetInDestBuffer += n;
                numSamples -= n;
            }

            return true;
        }

    private:
        // The queues are filled by the same amount for each frame, so the first stands for all;
        // there are none before the metadata is read.
        int queuedFrames() const { return queue.empty() ? 0 : (int) queue[0].size() - queueReadIndex; }

        bool decodeNextFrame()
        {
            // Called only with the queues used up, so clearing them loses nothing and keeps them
            // from growing over the whole file.
            for (auto& q : queue)
                q.clear();
            queueReadIndex = 0;

            // One decoding step may pass without audio, for instance on metadata, so it goes on
            // until samples have arrived or the stream ends.
            while (queuedFrames() == 0)
            {
                if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM
                    || ! FLAC__stream_decoder_process_single (decoder) || failed)
                    return false;

                if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM && queuedFrames() == 0)
                    return false;
            }

            return true;
        }

        bool seekTo (juce::int64 position)
        {
            // Cleared before the seek, not after it: libFLAC delivers the samples from the target
            // position onwards through writeCallback while it seeks, and they must stay queued.
            for (auto& q : queue)
                q.clear();
            queueReadIndex = 0;
            queueStart = position;
            return position >= lengthInSamples
                || FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) position);
        }

        static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                             const FLAC__int32* const buffer[], void* clientData)
        {
            auto& self = *static_cast<FlacReader*> (clientData);
            const auto blockSize = (int) frame->header.blocksize;
            // For 16 bits the shift is 16, so a sample of 1 becomes 65536; for 24 bits it is 8.
            // The shift below is done unsigned, as shifting a negative value left is not well
            // defined in older C++.
            const int shift = 32 - (int) frame->header.bits_per_sample;

            // JUCE's integer convention: samples left-justified in 32 bits.
            for (int c = 0; c < (int) self.numChannels && c < (int) frame->header.channels; ++c)
            {
                auto& q = self.queue[(size_t) c];
                for (int i = 0; i < blockSize; ++i)
                    q.push_back ((int) ((juce::uint32) buffer[c][i] << shift));
            }

            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
        {
            auto& self = *static_cast<FlacReader*> (clientData);

            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;

            const auto& info = metadata->data.stream_info;
            self.sampleRate = info.sample_rate;
            self.numChannels = info.channels;
            self.bitsPerSample = info.bits_per_sample;
            self.lengthInSamples = (juce::int64) info.total_samples;
            self.usesFloatingPointData = false;
            // Has to happen before the first frame, since writeCallback indexes the queues by
            // channel.
            self.queue.resize (info.channels);
            self.sawStreamInfo = true;
        }

        static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
        {
            static_cast<FlacReader*> (clientData)->failed = true;
        }

        FLAC__StreamDecoder* decoder = nullptr;
        // Decoded samples by channel, already in JUCE's 32-bit form; those before queueReadIndex
        // have been handed out.
        std::vector<std::vector<int>> queue;
        int queueReadIndex = 0;
        juce::int64 queueStart = 0;
        bool sawStreamInfo = false;
        bool failed = false;
    };
}

// Returns null when the file cannot be opened as FLAC; the half-open reader then frees its decoder
// as it is destroyed.
std::unique_ptr<juce::AudioFormatReader> createFlacReader (const juce::File& file)
{
    auto reader = std::make_unique<FlacReader>();
    return reader->open (file) ? std::move (reader) : nullptr;
}
