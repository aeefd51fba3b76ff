// velmor-engine-renders write FILE | compare FILE
//
// Fingerprints the fast engine's output bits on every kernel target this processor runs: a set
// of signals (a loud drum loop, noise, a quiet sine, a burst with a stray NaN and silence), at
// settings from the defaults to the worst case and with controls moving from block to block,
// at several rates, in mono and stereo, in blocks from 1 to 4096 samples. Each render's
// samples are hashed bit for bit. Written before a change to the kernel and compared after it,
// it shows whether any target's output moved by as much as one bit (for NEON, run the arm64
// build's copy under qemu-aarch64-static, as tools/cross-arm64.sh runs the tests). The audio
// core's renders (latency compensation, the mix ramping, the bypass fading, and the host's
// transport starting and jumping, for the reference engine too) are fingerprinted alongside.

#include "core/VelmorCore.h"
#include "tests/engine/EngineFixture.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace EngineFixture;

namespace
{
    std::uint64_t fingerprint (const std::vector<float>& samples, std::uint64_t hash)
    {
        for (const float s : samples)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &s, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ull;
        }

        return hash;
    }

    std::vector<float> burst (int length)
    {
        auto out = noise (length, 1.0f, 99);

        for (int i = length / 3; i < length; ++i)
            out[(size_t) i] = 0.0f;

        out[(size_t) length / 5] = std::numeric_limits<float>::quiet_NaN();
        return out;
    }

    struct Setting
    {
        const char* name;
        TapeControls controls;
        bool moving; // the controls change from block to block
    };

    // Controls that move in steps every block, so that every ramp is exercised.
    void moveControls (TapeEngine& engine, int blockIndex)
    {
        const float phase = (float) (blockIndex % 7) / 6.0f;
        engine.wobble = phase;
        engine.wear = 1.0f - phase;
        engine.drive = (float) (blockIndex % 3) * 0.5f;
        engine.mix = 0.5f + 0.5f * phase;
        engine.tapeType = (blockIndex / 5) % 3;
    }

    std::uint64_t render (std::int64_t target, double rate, const Setting& setting, const std::vector<float>& left,
                          const std::vector<float>* right, int blockSize)
    {
        TapeEngine engine = makeEngine ({ TapeEngineKind::fast, target }, rate, setting.controls);
        std::vector<float> l = left, r = right != nullptr ? *right : std::vector<float> {};
        ScopedNoDenormals noDenormals;
        const int total = (int) l.size();

        for (int start = 0, index = 0; start < total; start += blockSize, ++index)
        {
            if (setting.moving)
                moveControls (engine, index);

            const int n = std::min (blockSize, total - start);
            engine.process (l.data() + start, right != nullptr ? r.data() + start : nullptr, n);
        }

        return fingerprint (r, fingerprint (l, 0xcbf29ce484222325ull));
    }

    // The audio core in blocks of blockSize, with latency compensation, a mix that moves every
    // few blocks and a bypass that comes and goes.
    std::uint64_t renderCore (std::int64_t target, int blockSize, const std::vector<float>& left,
                              const std::vector<float>& right)
    {
        VelmorCore core;
        core.engine.fast.useTarget (target);
        core.prepare (48000.0, blockSize);
        core.setLatencyCompensation (true);
        core.setParameter (parameterIndex (VelmorParameterIds::wear), 80.0f);
        std::vector<float> l = left, r = right;
        ScopedNoDenormals noDenormals;
        const int total = (int) l.size();

        for (int start = 0, index = 0; start < total; start += blockSize, ++index)
        {
            core.setParameter (parameterIndex (VelmorParameterIds::mix), (index / 3) % 2 == 0 ? 40.0f : 75.0f);
            const float* inputs[] { l.data() + start, r.data() + start };
            float* outputs[] { l.data() + start, r.data() + start };
            core.process (inputs, outputs, 2, std::min (blockSize, total - start), (index / 40) % 2 == 1);
        }

        return fingerprint (r, fingerprint (l, 0xcbf29ce484222325ull));
    }

    // The audio core through the host's transport: it starts rolling and jumps while audio flows
    // (the modulation restarts and the output crosses over from the old tape, twice in a row for
    // short blocks, once while bypassed), and jumps after silence (a fresh start). Wobble, Wear,
    // Drive, the tape and the mix move, so that both sides of a cross-over ramp and the kept
    // coefficients change hands.
    std::uint64_t renderTransport (TapeEngineKind kind, std::int64_t target, double rate, int blockSize, bool stereo,
                                   bool compensating, const std::vector<float>& left, const std::vector<float>& right)
    {
        VelmorCore core;
        core.engine.useKind (kind);
        core.engine.fast.useTarget (target);
        core.prepare (rate, blockSize);
        core.setLatencyCompensation (compensating);
        std::vector<float> l = left, r = right;
        const int total = (int) l.size();

        for (int i = total / 2; i < total * 6 / 10; ++i)
            l[(size_t) i] = r[(size_t) i] = 0.0f;

        ScopedNoDenormals noDenormals;
        std::int64_t position = 0;
        bool rolling = false;

        for (int start = 0, index = 0; start < total; start += blockSize, ++index)
        {
            const int n = std::min (blockSize, total - start);
            const auto at = [&] (double fraction)
            {
                const int frame = (int) (fraction * total);
                return start <= frame && frame < start + n;
            };

            rolling = (rolling || at (0.15) || at (0.85)) && ! at (0.8);
            position += at (0.3) ? 96000 : 0;
            position -= at (0.305) ? 5000 : 0;
            position += at (0.42) ? 48000 : 0;
            position = at (0.62) ? 0 : position;
            core.setTransport (rolling, position);

            core.setParameter (parameterIndex (VelmorParameterIds::mix), (index / 3) % 2 == 0 ? 40.0f : 75.0f);
            core.setParameter (parameterIndex (VelmorParameterIds::wobble), (index / 2) % 2 == 0 ? 100.0f : 30.0f);
            core.setParameter (parameterIndex (VelmorParameterIds::wear), (float) ((index / 4) % 3) * 45.0f);
            core.setParameter (parameterIndex (VelmorParameterIds::drive), (float) ((index / 5) % 2) * 80.0f);
            core.setParameter (parameterIndex (VelmorParameterIds::tape), (float) ((index / 7) % 3));

            const float* inputs[] { l.data() + start, r.data() + start };
            float* outputs[] { l.data() + start, r.data() + start };
            const bool bypassed = start >= total * 4 / 10 && start < total * 45 / 100;
            core.process (inputs, outputs, stereo ? 2 : 1, n, bypassed);
            position += rolling ? n : 0;
        }

        return stereo ? fingerprint (r, fingerprint (l, 0xcbf29ce484222325ull))
                      : fingerprint (l, 0xcbf29ce484222325ull);
    }

    void renderAllTransports (const std::string& prefix, TapeEngineKind kind, std::int64_t target,
                              std::map<std::string, std::uint64_t>& all)
    {
        for (const double rate : { 48000.0, 8000.0 })
        {
            const auto drums = drumLoop (rate, 36000);
            const auto hiss = noise (36000, 0.3f, 13);

            for (const int block : { 16, 333, 1024, 8192 })
                for (const bool stereo : { true, false })
                    for (const bool compensating : { false, true })
                    {
                        std::ostringstream name;
                        name << prefix << " transport " << (int) rate << " " << block << (stereo ? " stereo" : " mono")
                             << (compensating ? " compensating" : " plain");
                        all[name.str()] =
                            renderTransport (kind, target, rate, block, stereo, compensating, drums, hiss);
                    }
        }
    }

    // Every render's name and fingerprint, one a line.
    std::map<std::string, std::uint64_t> renderAll()
    {
        const Setting settings[] { { "default", {}, false },
                                   { "clean", { 0.0f, 0.6f, 1.0f, 0.0f, 0 }, false },
                                   { "worst", { 1.0f, 1.0f, 1.0f, 1.0f, 0 }, false },
                                   { "metal", { 1.0f, 1.0f, 0.7f, 1.0f, 2 }, false },
                                   { "moving", {}, true } };
        const double rates[] { 44100.0, 48000.0, 96000.0 };
        const int blocks[] { 1, 16, 37, 64, 512, 4096 };
        std::map<std::string, std::uint64_t> all;

        for (const auto target : FastTapeEngine::availableTargets())
        {
            const auto targetName = FastTapeEngine::targetName (target);

            for (const double rate : rates)
            {
                const int length = (int) (rate * 0.75);
                const std::pair<const char*, std::vector<float>> signals[] {
                    { "drums", drumLoop (rate, length) },
                    { "noise", noise (length, 0.5f, 7) },
                    { "sine", sine (rate, 997.0, 0.05f, length) },
                    { "burst", burst (length) },
                };

                for (const auto& [signalName, signal] : signals)
                    for (const auto& setting : settings)
                        for (const int block : blocks)
                        {
                            // Blocks of one sample at one rate only: they are slow on the scalar target.
                            if (block == 1 && rate != 48000.0)
                                continue;

                            std::ostringstream name;
                            name << targetName << " " << (int) rate << " " << signalName << " " << setting.name << " "
                                 << block;
                            const auto right = drumLoop (rate, length);
                            all[name.str() + " stereo"] = render (target, rate, setting, signal, &right, block);

                            if (block == 64 || block == 37)
                                all[name.str() + " mono"] = render (target, rate, setting, signal, nullptr, block);
                        }
            }

            const auto drums = drumLoop (48000.0, 36000);
            const auto hiss = noise (36000, 0.3f, 11);

            for (const int block : { 16, 333, 512, 1000 })
                all[targetName + " core " + std::to_string (block)] = renderCore (target, block, drums, hiss);

            renderAllTransports (targetName, TapeEngineKind::fast, target, all);
        }

        renderAllTransports ("reference", TapeEngineKind::reference, 0, all);

        return all;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3 || (std::strcmp (argv[1], "write") != 0 && std::strcmp (argv[1], "compare") != 0))
    {
        std::fprintf (stderr, "usage: velmor-engine-renders write|compare FILE\n");
        return 2;
    }

    const auto renders = renderAll();

    if (std::strcmp (argv[1], "write") == 0)
    {
        std::ofstream out (argv[2]);

        for (const auto& [name, hash] : renders)
            out << name << " " << std::hex << hash << std::dec << "\n";

        return out.good() ? 0 : 1;
    }

    std::ifstream in (argv[2]);
    std::map<std::string, std::uint64_t> stored;
    std::string line;

    while (std::getline (in, line))
    {
        const auto space = line.rfind (' ');

        if (space != std::string::npos)
            stored[line.substr (0, space)] = std::stoull (line.substr (space + 1), nullptr, 16);
    }

    int differing = 0, missing = 0;

    for (const auto& [name, hash] : renders)
    {
        const auto found = stored.find (name);

        if (found == stored.end())
            ++missing;
        else if (found->second != hash)
        {
            std::printf ("differs: %s\n", name.c_str());
            ++differing;
        }
    }

    std::printf ("fast engine renders: %zu compared, %d differ, %d not in %s\n", renders.size(), differing, missing,
                 argv[2]);
    // Renders the file does not hold yet (a fingerprint written before they were added) are
    // counted, not failed: nothing can be said about them.
    return differing == 0 && missing < (int) renders.size() ? 0 : 1;
}
