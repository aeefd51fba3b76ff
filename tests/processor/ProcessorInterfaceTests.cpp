/*
 * Calls a processor as a host would and checks its answers, the controls it hands to its engine
 * and the audio it returns. Tests that process audio call prepareToPlay first; processBlock then
 * copies the parameters into the engine, works on the buffer in place and publishes the two meter
 * levels. The bit-exact tests run a second engine on a copy of the same input. Each test builds
 * its own processors, so no state passes between tests.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "engine/FastTapeEngine.h"
#include "engine/ReferenceTapeEngine.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProcessorTestSupport;

// The processor is never prepared here, so none of these answers may depend on prepareToPlay.
// changeProgramName returns nothing, so the name is read again to see that it had no effect.
TEST (ProcessorInterface, ReportsNameTailMidiAndPrograms)
{
    VelmorProcessor processor;

    EXPECT_EQ (processor.getName(), "Velmor");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.05);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // The programs are the factory presets (PresetTests has the rest); they cannot be renamed.
    EXPECT_EQ (processor.getNumPrograms(), numFactoryPresets);
    EXPECT_EQ (processor.getProgramName (0), juce::String (factoryPresets[0].name));
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), juce::String (factoryPresets[0].name));
}

TEST (ProcessorInterface, HasOneStereoInputAndOutputBus)
{
    VelmorProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

// A layout passes when both sides are the same set and that set is mono or stereo. LCR,
// quadraphonic, 5.1 and disabled on both sides are listed because a check for equal sides alone
// would let them through.
TEST (ProcessorInterface, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct LayoutCase
    {
        Set in, out;
        bool accepted;
    };

    const LayoutCase cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    VelmorProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);

        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        // Asking about a layout and applying it must give the same answer. The rows share one
        // processor, so an accepted layout stays in force while later rows are tried.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (processor.setBusesLayout (layout), c.accepted);
    }
}

TEST (ProcessorInterface, MapsParametersIntoEngineControlsEveryBlock)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    setPlain (processor, "wobble", 37.5f);
    setPlain (processor, "wear", 0.0f);
    setPlain (processor, "mix", 80.0f);
    setPlain (processor, "tape", 2.0f);
    setPlain (processor, "drive", 100.0f);
    buffer.clear();
    processor.processBlock (buffer, midi);

    // The expected values repeat the same float product, since 80.0f * 0.01f need not be the same
    // float as 0.8f. For drive, 100.0f * 0.01f rounds to exactly 1.0f, so the constant can stand
    // there.
    EXPECT_EQ (processor.engine.wobble, 37.5f * 0.01f);
    EXPECT_EQ (processor.engine.wear, 0.0f);
    EXPECT_EQ (processor.engine.mix, 80.0f * 0.01f);
    EXPECT_EQ (processor.engine.drive, 1.0f);
    EXPECT_EQ (processor.engine.tapeType, 2);
}

TEST (ProcessorInterface, ClampsOutOfRangeRawValues)
{
    // Out-of-range and non-finite values cannot come through the parameters themselves, so
    // they are written straight into the container's raw values.
    struct ClampCase
    {
        float percent, tape;
        float expectedControl;
        int expectedType;
    };
    // One processor runs the rows in order, so the NaN row expects the 0.5 and 1 left by the row
    // just before it; a row put between them would change that. Tape loses its fraction: 2.9 gives
    // 2 and 1.99 gives 1. As 3.0e9 does not fit an int, the range has to be applied before the
    // conversion, which would otherwise be undefined.
    const ClampCase cases[] = {
        { -5.0f, 2.9f, 0.0f, 2 },
        { 250.0f, -0.5f, 1.0f, 0 },
        { 50.0f, 7.0f, 0.5f, 2 },
        { 100.0f, -3.0f, 1.0f, 0 },
        { 0.0f, 1.99f, 0.0f, 1 },
        { 1.0e30f, 3.0e9f, 1.0f, 2 },
        { -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.0f, 0 },
        { 50.0f, 1.0f, 0.5f, 1 },
        // A NaN leaves the engine's control as the last block had it.
        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0.5f, 1 },
    };

    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 16);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        // All four percentages get the same number, so one expected control serves them all and a
        // clamp missing from one of them shows.
        for (auto* id : { "wobble", "wear", "mix", "drive" })
            processor.parameters.getRawParameterValue (id)->store (c.percent);

        processor.parameters.getRawParameterValue ("tape")->store (c.tape);
        buffer.clear();
        processor.processBlock (buffer, midi);

        SCOPED_TRACE (c.tape);
        EXPECT_EQ (processor.engine.wobble, c.expectedControl);
        EXPECT_EQ (processor.engine.wear, c.expectedControl);
        EXPECT_EQ (processor.engine.mix, c.expectedControl);
        EXPECT_EQ (processor.engine.drive, c.expectedControl);
        EXPECT_EQ (processor.engine.tapeType, c.expectedType);
        EXPECT_EQ (countBadSamples (buffer), 0);
    }
}

namespace
{
    // Runs a processor and the engine of the kind it was told to use side by side over the
    // same noise and expects the same bits and levels.
    template <typename Engine>
    void expectProcessorRunsEngine (TapeEngineKind kind)
    {
        VelmorProcessor processor;
        processor.engine.useKind (kind);
        processor.prepareToPlay (44100.0, 256);
        setPlain (processor, "wobble", 60.0f);
        setPlain (processor, "wear", 45.0f);
        setPlain (processor, "mix", 90.0f);
        setPlain (processor, "tape", 1.0f);
        setPlain (processor, "drive", 30.0f);

        // The reference gets the same rate, block size and blocks in the same order. State carried
        // from one block to the next must match too, so a difference may show only some blocks
        // later.
        Engine reference;
        reference.prepare (44100.0, 256);

        std::minstd_rand random (7);
        juce::AudioBuffer<float> buffer (2, 256), expected (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 20; ++block)
        {
            fillNoise (buffer, random, 0.5f);
            // processBlock overwrites its buffer, so the input has to be copied before the call.
            expected.makeCopyOf (buffer);

            // This call comes before the ScopedNoDenormals below is built, and that object ends
            // with each pass of the loop, so the processor cannot borrow its floating-point mode.
            processor.processBlock (buffer, midi);

            // The same mapping and floating-point mode the processor uses.
            juce::ScopedNoDenormals noDenormals;
            reference.wobble = 60.0f * 0.01f;
            reference.wear = 45.0f * 0.01f;
            reference.mix = 90.0f * 0.01f;
            reference.drive = 30.0f * 0.01f;
            reference.tapeType = 1;
            reference.process (expected.getWritePointer (0), expected.getWritePointer (1), 256);

            // memcmp compares bits, so it tells -0.0f from 0.0f, which == does not. A failed
            // ASSERT leaves the helper at the first differing block. The 20 blocks make 5120
            // samples, about 0.12 s at 44100 Hz.
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (0,
                           std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch), 256 * sizeof (float)))
                    << "block " << block << " channel " << ch;

            EXPECT_EQ (processor.meterIn.load(), reference.inputRms);
            EXPECT_EQ (processor.meterOut.load(), reference.outputRms);
        }
    }
}

TEST (ProcessorInterface, ProcessesLikeTheEngineRunDirectly)
{
    // The mono test below relies on this default: it compares with a FastTapeEngine and never
    // calls useKind.
    EXPECT_EQ (VelmorProcessor().engine.currentKind(), TapeEngineKind::fast);

    {
        SCOPED_TRACE ("fast engine");
        expectProcessorRunsEngine<FastTapeEngine> (TapeEngineKind::fast);
    }
    {
        SCOPED_TRACE ("reference engine");
        expectProcessorRunsEngine<ReferenceTapeEngine> (TapeEngineKind::reference);
    }
}

// One channel must give the same bits as the engine run with a null right pointer. The wide
// processor keeps its default stereo layout but gets four channels; channels 2 and 3 are compared
// with a copy taken beforehand, channels 0 and 1 are not compared.
TEST (ProcessorInterface, MonoProcessesChannelZeroOnlyAndExtraChannelsStayUntouched)
{
    VelmorProcessor mono;
    mono.prepareToPlay (48000.0, 128);
    FastTapeEngine reference;
    reference.prepare (48000.0, 128);

    std::minstd_rand random (3);
    juce::AudioBuffer<float> buffer (1, 128), expected (1, 128);
    juce::MidiBuffer midi;
    fillNoise (buffer, random, 0.5f);
    expected.makeCopyOf (buffer);

    mono.processBlock (buffer, midi);
    {
        juce::ScopedNoDenormals noDenormals;
        // A new processor runs at the table's defaults.
        reference.wobble = parameterDefault (VelmorParameterIds::wobble) * 0.01f;
        reference.wear = parameterDefault (VelmorParameterIds::wear) * 0.01f;
        reference.mix = parameterDefault (VelmorParameterIds::mix) * 0.01f;
        reference.drive = parameterDefault (VelmorParameterIds::drive) * 0.01f;
        reference.tapeType = (int) parameterDefault (VelmorParameterIds::tape);
        reference.process (expected.getWritePointer (0), nullptr, 128);
    }

    EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), expected.getReadPointer (0), 128 * sizeof (float)));
    EXPECT_EQ (mono.meterIn.load(), reference.inputRms);

    VelmorProcessor wide;
    wide.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> four (4, 128);
    fillNoise (four, random, 0.5f);
    juce::AudioBuffer<float> before;
    before.makeCopyOf (four);

    wide.processBlock (four, midi);

    for (int ch = 2; ch < 4; ++ch)
        EXPECT_EQ (0, std::memcmp (four.getReadPointer (ch), before.getReadPointer (ch), 128 * sizeof (float)));
}

TEST (ProcessorInterface, MetersFollowTheLastBlock)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    juce::MidiBuffer midi;

    // A full-scale sine reads about 0.707 at the input.
    juce::AudioBuffer<float> sine (2, 480);
    // At 48000 Hz a 1000 Hz sine takes 48 samples a period, so 480 samples hold ten whole periods
    // and the RMS is 1/sqrt(2), about 0.7071.
    for (int i = 0; i < 480; ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));

    processor.processBlock (sine, midi);
    EXPECT_NEAR (processor.meterIn.load(), 0.7071f, 0.001f);
    EXPECT_GT (processor.meterOut.load(), 0.0f);

    processor.prepareToPlay (48000.0, 480);
    EXPECT_EQ (processor.meterIn.load(), 0.0f);
    EXPECT_EQ (processor.meterOut.load(), 0.0f);

    // Silence in: the input reads zero while the hiss that Wear adds shows at the output.
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    processor.processBlock (silence, midi);
    EXPECT_EQ (processor.meterIn.load(), 0.0f);
    EXPECT_GT (processor.meterOut.load(), 0.0f);

    // No channels, or no samples: both levels drop to zero.
    processor.processBlock (sine, midi);
    juce::AudioBuffer<float> noChannels (0, 480);
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.meterIn.load(), 0.0f);
    EXPECT_EQ (processor.meterOut.load(), 0.0f);

    // Raises the meters again, or the zeros checked below could be left from the previous case.
    // The buffer holds processed audio by now, which will do as a loud input.
    processor.processBlock (sine, midi);
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    EXPECT_EQ (processor.meterIn.load(), 0.0f);
    EXPECT_EQ (processor.meterOut.load(), 0.0f);
}

TEST (ProcessorInterface, LeavesMidiUntouched)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // The processor reports that it accepts no MIDI, yet the host's buffer must come back with
    // this event still in it and still at sample 3.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    processor.processBlock (buffer, midi);

    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 3);
}
