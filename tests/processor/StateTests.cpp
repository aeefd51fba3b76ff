/*
 * Saves and restores processor state and checks which blocks are taken, which are refused and what
 * a refused one leaves behind. The helpers build a block by hand, with a magic number, a length,
 * the text and a closing zero byte, so that tests can spoil one part at a time; restore passes it
 * to setStateInformation. Results are read back as plain values or as a newly saved block, and
 * comparing saved blocks covers the whole state. One test restores from a second thread while
 * audio is being processed.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using namespace ProcessorTestSupport;

namespace
{
    void setExample (VelmorProcessor& processor)
    {
        setPlain (processor, "wobble", 37.5f);
        setPlain (processor, "wear", 0.0f);
        setPlain (processor, "mix", 80.0f);
        setPlain (processor, "tape", 2.0f);
        setPlain (processor, "drive", 100.0f);
    }

    // The order is wobble, wear, mix, tape, drive, and the expected arrays in the tests must list
    // their values the same way.
    std::array<float, 5> valuesOf (VelmorProcessor& processor)
    {
        return { plain (processor, "wobble"), plain (processor, "wear"), plain (processor, "mix"),
                 plain (processor, "tape"), plain (processor, "drive") };
    }

    // A state block in the framework's binary wrapper around the given bytes.
    juce::MemoryBlock blockWithBytes (const char* bytes, size_t numBytes)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // writeInt stores the low byte first, so the block starts with 56 43 32 21 in hex, as the
        // test of the saved block expects.
        out.writeInt (0x21324356);
        // The length counts the text alone. The block is nine bytes longer: four for the magic
        // number, four for this field and one for the closing zero.
        out.writeInt ((int) numBytes);
        out.write (bytes, numBytes);
        out.writeByte (0);
        // The stream may have grown the block beyond what was written. Flushing trims it to the
        // written bytes before it is returned, so getSize gives the true size.
        out.flush();
        return block;
    }

    juce::MemoryBlock blockWithXml (const juce::String& xmlText)
    {
        return blockWithBytes (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    }

    void restore (VelmorProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}

TEST (State, RoundTripRestoresEveryValueExactly)
{
    VelmorProcessor source;
    setExample (source);

    VelmorProcessor target;
    // The target starts with its defaults, so the values can reach it only through the block. They
    // must survive the trip through text without rounding, hence the exact comparison below.
    restore (target, stateOf (source));

    const std::array<float, 5> expected { 37.5f, 0.0f, 80.0f, 2.0f, 100.0f };
    EXPECT_EQ (valuesOf (target), expected);
}

TEST (State, SaveRestoreSaveGivesIdenticalBytes)
{
    VelmorProcessor source;
    setExample (source);
    const auto first = stateOf (source);

    VelmorProcessor target;
    restore (target, first);
    EXPECT_EQ (stateOf (target), first);

    // Restoring a processor from its own state must change nothing either, so the source is put
    // through the same round trip.
    restore (source, first);
    EXPECT_EQ (stateOf (source), first);
}

TEST (State, BlockIsBinaryWrappedSingleLineXml)
{
    VelmorProcessor processor;
    setExample (processor);
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // The checks below subtract 9 from an unsigned size, which would wrap round for a shorter
    // block, so the test stops here if the size is too small.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getNumChildElements(), numParameters + numSwitches + 1); // and the bypass

    for (auto* child : xml->getChildIterator())
        EXPECT_EQ (child->getTagName(), "PARAM");

    EXPECT_EQ (xml->getChildByAttribute ("id", "wobble")->getDoubleAttribute ("value"), 37.5);
    EXPECT_EQ (xml->getChildByAttribute ("id", "tape")->getDoubleAttribute ("value"), 2.0);
}

// Only the root is in lower case here; the child keeps the PARAM spelling that saved states use.
TEST (State, AcceptsRootNameInAnyCase)
{
    VelmorProcessor processor;
    restore (processor,
             blockWithXml (R"(<?xml version="1.0" encoding="UTF-8"?><params><PARAM id="mix" value="12.5"/></params>)"));
    EXPECT_EQ (plain (processor, "mix"), 12.5f);
}

TEST (State, PartialTreesChangeOnlyWhatTheyName)
{
    VelmorProcessor processor;
    setExample (processor);

    restore (processor,
             blockWithXml (R"(<PARAMS><PARAM id="drive" value="40"/><PARAM id="nonsense" value="3"/></PARAMS>)"));
    // Of the five values only drive moves, from 100 to 40, and the child with an unknown id is
    // passed over without spoiling the rest.
    const std::array<float, 5> afterDrive { 37.5f, 0.0f, 80.0f, 2.0f, 40.0f };
    EXPECT_EQ (valuesOf (processor), afterDrive);

    // A child without a value gives that parameter its default; out-of-range values are brought into range.
    restore (processor,
             blockWithXml (
                 R"(<PARAMS><PARAM id="wobble"/><PARAM id="mix" value="250"/><PARAM id="tape" value="1"/></PARAMS>)"));
    // This builds on the restore before it: wear stays 0 and drive stays 40 because the second
    // tree does not name them. Wobble had 37.5 and falls back to its default, and mix is cut from
    // 250 to 100.
    const std::array<float, 5> afterDefaults { parameterDefault (VelmorParameterIds::wobble), 0.0f, 100.0f, 1.0f,
                                               40.0f };
    EXPECT_EQ (valuesOf (processor), afterDefaults);
}

TEST (State, LengthFieldLargerThanTheDataIsReadFromWhatIsThere)
{
    VelmorProcessor processor;

    auto whole = blockWithXml (R"(<PARAMS><PARAM id="wear" value="55"/></PARAMS>)");
    // Word 1 is the length field, bytes 4 to 7. It now claims 100000 bytes, yet the text is
    // complete, so the value is still restored.
    static_cast<juce::uint32*> (whole.getData())[1] = 100000;
    restore (processor, whole);
    EXPECT_EQ (plain (processor, "wear"), 55.0f);

    auto truncated = blockWithXml (R"(<PARAMS><PARAM id="wear" value="77"/></PARAMS>)");
    // Twelve bytes go: the closing zero, the nine of the root's end tag and the two that close the
    // PARAM element. The text now ends right after value="77", so it is not well-formed and wear
    // keeps the 55 from the first half.
    truncated.setSize (truncated.getSize() - 12);
    static_cast<juce::uint32*> (truncated.getData())[1] = 100000;
    restore (processor, truncated);
    EXPECT_EQ (plain (processor, "wear"), 55.0f);
}

TEST (State, MalformedBlocksLeaveParametersUnchanged)
{
    VelmorProcessor processor;
    setExample (processor);
    const auto before = stateOf (processor);

    // Mix is 5 here and in the texts below, while the example holds 80, so a block that was
    // wrongly taken, even in part, would change the saved state.
    const auto valid = blockWithXml (R"(<PARAMS><PARAM id="mix" value="5"/></PARAMS>)");

    auto withMagic = [&] (juce::uint32 magic)
    {
        auto b = valid;
        static_cast<juce::uint32*> (b.getData())[0] = magic;
        return b;
    };
    // Each helper spoils a copy, so the valid block stays whole for the next case. A length such
    // as 0x80000010 turns negative when it is read as a signed int.
    auto withLength = [&] (juce::uint32 length)
    {
        auto b = valid;
        static_cast<juce::uint32*> (b.getData())[1] = length;
        return b;
    };
    // The first eight bytes are the magic number and the length alone, with no text behind them.
    auto firstBytes = [&] (size_t n) { return juce::MemoryBlock (valid.getData(), n); };

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "four bytes", firstBytes (4) },
        { "exactly eight bytes", firstBytes (8) },
        { "wrong magic", withMagic (0x21324357) },
        { "magic byte-swapped", withMagic (0x56433221) },
        { "length zero", withLength (0) },
        { "length with top bit set", withLength (0x80000010) },
        { "length all ones", withLength (0xffffffff) },
        { "not xml", blockWithXml ("PARAMS mix=5") },
        { "unclosed xml", blockWithXml (R"(<PARAMS><PARAM id="mix" value="5">)") },
        { "other root", blockWithXml (R"(<STATE><PARAM id="mix" value="5"/></STATE>)") },
        { "overlong UTF-8", blockWithBytes ("<PARAMS><PARAM id=\"mix\" value=\"5\"/><X\xc0\xb2/></PARAMS>", 50) },
        { "truncated UTF-8 at the end",
          blockWithBytes ("<PARAMS><PARAM id=\"mix\" value=\"5\"/></PARAMS>\xe2\x82", 46) },
        { "processing instruction then text",
          blockWithXml (R"(<PARAMS><?x?>text<PARAM id="mix" value="5"/></PARAMS>)") },
        { "attribute named twice", blockWithXml (R"(<PARAMS><PARAM id="mix" value="5" id="wear"/></PARAMS>)") },
        { "root with prefix", blockWithXml (R"(<XPARAMS><PARAM id="mix" value="5"/></XPARAMS>)") },
        { "malformed UTF-8",
          blockWithBytes ("<PARAMS><PARAM mix=\"\xff\xff\xff\" id=\"mix\" value=\"5\"/></PARAMS>", 54) },
        { "plain xml text without wrapper",
          juce::MemoryBlock ("<PARAMS><PARAM id=\"mix\" value=\"5\"/></PARAMS>", 44) },
        { "50000 nested elements",
          blockWithXml ("<PARAMS><PARAM id=\"mix\" value=\"5\"/>" + juce::String::repeatedString ("<X>", 50000) +
                        juce::String::repeatedString ("</X>", 50000) + "</PARAMS>") },
        { "document type with an entity",
          blockWithXml (R"(<!DOCTYPE PARAMS [<!ENTITY e "<PARAM id='mix' value='5'/>">]><PARAMS>&e;</PARAMS>)") },
        { "unknown entity", blockWithXml (R"(<PARAMS><PARAM id="mix" value="5"/>&e;</PARAMS>)") },
    };

    // The processor is shared by all cases, as each must leave it as it was. If one case changes
    // the state, those after it fail as well, so look at the first failure.
    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        restore (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (stateOf (processor), before);
}

TEST (State, RestoreFromAnotherThreadWhileAudioRuns)
{
    VelmorProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    VelmorProcessor a, b;
    setExample (a);
    setPlain (b, "wobble", 90.0f);
    setPlain (b, "tape", 1.0f);
    const auto stateA = stateOf (a);
    const auto stateB = stateOf (b);

    std::atomic<bool> stop { false };
    std::atomic<int> badSamples { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            std::minstd_rand random (5);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;

            while (! stop.load())
            {
                fillNoise (buffer, random, 0.5f);
                processor.processBlock (buffer, midi);
                badSamples += countBadSamples (buffer);
                ++blocks;
            }
        });

    std::thread restorer (
        [&]
        {
            for (int i = 0; i < 400; ++i)
                restore (processor, (i % 2 == 0) ? stateA : stateB);
        });

    // The 400 restores may be over before the audio thread has done much, so the test goes on to
    // wait until at least 50 blocks have been processed.
    restorer.join();

    while (blocks.load() < 50)
        std::this_thread::yield();

    // The audio loop ends only when it sees this flag, so it must be set before the join, which
    // would otherwise wait for ever.
    stop = true;
    audio.join();

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (stateOf (processor), stateB);
    EXPECT_EQ (plain (processor, "wobble"), 90.0f);
    EXPECT_EQ (plain (processor, "tape"), 1.0f);
}

TEST (State, OddTreesSurviveSavingAndRestoring)
{
    // Unknown ids, children without id or value, duplicate attributes: whatever was accepted
    // once must come back unchanged from its own saved state.
    const char* trees[] = {
        R"(<PARAMS><PARAM id="wobble" vaeul="37.5"/><PARAM id="wear" value="0.0" id="wwear" value="0.0"/><PARAM id="m0.0"/><PARAM value=";.0"/><PARAM id="drive" valu="099.0"/></PARAMS>)",
    };

    for (auto* tree : trees)
    {
        // Two saved states are compared with each other, not with the tree, so no value from the
        // tree is expected here. The text lies between the eight header bytes and the closing
        // zero, hence the offset of 8 and the size less 9.
        VelmorProcessor processor;
        restore (processor, blockWithXml (tree));
        const auto once = stateOf (processor);
        restore (processor, once);
        const auto text = [] (const juce::MemoryBlock& b)
        { return juce::String::fromUTF8 ((const char*) b.getData() + 8, (int) b.getSize() - 9); };
        EXPECT_EQ (text (stateOf (processor)), text (once)) << tree;
    }
}
