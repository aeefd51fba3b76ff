// Inputs that arrive through pipes and FIFOs, outputs reached through links, and names no
// terminal should print raw: each case is a small shell line around velmor-render, with what
// it must print, its status and what it must leave behind.

#include "tests/render/RenderTestSupport.h"

#include <sys/stat.h>

using namespace RenderTest;

namespace
{
    class RenderStreams : public WithReference
    {
    protected:
        // Runs a shell line in the test's folder, with $R the renderer and $T a folder of its own
        // as $TMPDIR.
        RunResult shell (const juce::String& line)
        {
            const auto temporary = dir.getChildFile ("tmp");
            temporary.createDirectory();
            return run ("/bin/sh", { "-c", "cd \"$1\" || exit 99\nexport TMPDIR=\"$3\" R=\"$2\" T=\"$3\"\n" + line,
                                     "sh", dir.getFullPathName(), VELMOR_RENDER_PATH, temporary.getFullPathName() });
        }
    };
}

TEST_F (RenderStreams, PipesLinksAndNames)
{
    ASSERT_EQ (::mkfifo (dir.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    dir.getChildFile ("out").createDirectory();
    writeSound ("in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, 22050);
    writeSound ("in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 22050);

    struct Case
    {
        const char* name;
        const char* line;
        int status;
        const char* printed;                   // a piece of what it prints; "" for anything
        const char* sameAsReference = nullptr; // an output that must equal reference.wav
        const char* sameSamples = nullptr;     // an output that must hold reference.wav's samples
    };

    const Case cases[] {
        // Standard input, /dev/stdin and FIFOs: read once, as they come.
        { "dash is standard input", "cat in.wav | $R - o.wav", 0, "22050 frames", "o.wav" },
        { "/dev/stdin from a pipe", "cat in.wav | $R /dev/stdin o.wav", 0, "22050 frames", "o.wav" },
        { "a FIFO", "(cat in.wav > fifo &) && $R fifo o.wav", 0, "22050 frames", "o.wav" },
        { "a format that seeks, from a pipe", "cat in.flac | $R - o.flac && $R in.flac p.flac && cmp o.flac p.flac", 0,
          "22050 frames" },
        { "a stream that is not audio is refused after its first bytes, before it is copied",
          "yes | head -c 20000000 | (ulimit -f 100 && $R - o.wav)", 1,
          "cannot read input '-': not a readable audio file (format not recognised)" },
        { "Ogg from a pipe", "cat in.ogg | $R - o.wav && $R in.ogg p.wav && cmp o.wav p.wav", 0, "22050 frames" },
        { "a FIFO in a batch holds up no other file",
          "cp in.wav a.wav && cp in.wav b.wav && ($R -o out a.wav fifo b.wav > log 2>&1; echo status $? >> log) & "
          "for i in $(seq 300); do [ -f out/a.wav ] && [ -f out/b.wav ] && break; sleep 0.1; done; "
          "ls out; cat in.wav > fifo; wait; cat log; grep -q 'status 0' log",
          0, "a.wav\nb.wav\n" },
        // Rendered side by side at one sample per block, more than a fixed table of 64 would hold.
        { "120 streams in a batch, each waiting for a slot under a low open-file limit",
          "$R in.wav one.wav --block 1 >/dev/null && mkdir many && "
          "for i in $(seq 120); do mkfifo f$i; (cat in.wav > f$i &); done; "
          "(ulimit -n 200 && $R -o many --block 1 f[0-9]* > log 2>&1); s=$?; grep -v ' frames, ' log; "
          "for f in f[0-9]*; do exec 3<>$f; exec 3>&-; done; " // a writer nobody read from ends too
          "for i in $(seq 120); do cmp -s many/f$i.wav one.wav || exit 9; done; exit $s",
          0, "" },

        // Standard output, and the names of descriptors, whatever is behind them.
        { "dash is standard output", "$R in.wav - | cat > o.wav", 0, "22050 frames", nullptr, "o.wav" },
        { "standard output into a file gets a complete WAV", "$R in.wav - > o.wav", 0, "22050 frames", "o.wav" },
        { "standard output on a terminal is refused", "script -qec \"$R in.wav -\" /dev/null", 1,
          "cannot write output '-': it is a terminal; send the audio into a file or a pipe" },
        { "/dev/stdout into a pipe", "$R in.wav /dev/stdout | cat > o.wav", 0, "22050 frames", nullptr, "o.wav" },
        { "/proc/self/fd/N into a pipe", "$R in.wav /proc/self/fd/3 3>&1 >/dev/null | cat > o.wav", 0, "", nullptr,
          "o.wav" },
        { "/dev/stdout into a socket",
          "python3 -c 'import socket, subprocess, sys\na, b = socket.socketpair()\n"
          "p = subprocess.Popen(sys.argv[1:], stdout=b); b.close()\n"
          "with open(\"o.wav\", \"wb\") as f:\n"
          "    for d in iter(lambda: a.recv(65536), b\"\"): f.write(d)\n"
          "sys.exit(p.wait())' \"$R\" in.wav /dev/stdout",
          0, "22050 frames", nullptr, "o.wav" },
        { "--type names the type of standard output",
          "$R in.wav - --type flac | cat > o.flac && $R in.wav p.flac && cmp o.flac p.flac", 0, "22050 frames" },

        // An output that is an input, however it is reached, is refused before anything is written.
        { "the output folder is a link to the input's",
          "cp in.wav out/x.wav && ln -s out outlink && $R -o outlink out/x.wav; s=$?; cmp in.wav out/x.wav && exit $s",
          1, "it is the input 'out/x.wav' itself" },
        { "an output in the folder is a link to the input",
          "cp in.wav y.wav && ln -s ../y.wav out/y.wav && $R -o out y.wav; s=$?; cmp in.wav y.wav && exit $s", 1,
          "it is the input 'y.wav' itself" },
        { "a hard link to the input",
          "cp in.wav z.wav && ln z.wav zz.wav && $R z.wav zz.wav; s=$?; cmp in.wav z.wav && exit $s", 1,
          "it is the input 'z.wav' itself" },

        // Names: any bytes work, and are printed so that a terminal shows them as text.
        { "a name that is not UTF-8",
          "cp in.wav \"$(printf 'n\\377.wav')\" && $R \"$(printf 'n\\377.wav')\" "
          "\"$(printf 'o\\376.wav')\" && cmp \"$(printf 'o\\376.wav')\" reference.wav",
          0, "22050 frames" },
        { "newlines and escape sequences", "$R \"$(printf 'a\\nb\\033[31m.wav')\" o.wav", 1,
          "cannot read input 'a\\nb\\x1b[31m.wav': no such file" },

        // Where the bytes go cannot take them.
        { "a FIFO output whose reader quits", "(head -c 100 fifo > /dev/null &) && $R in.wav fifo", 1,
          "cannot write output 'fifo': the reading end of the pipe was closed before the end" },
        { "a full $TMPDIR behind a FIFO output that is put together first",
          "mkfifo f.aiff && (cat f.aiff > /dev/null &) && (ulimit -f 40 && $R in.wav f.aiff)", 1,
          "cannot write output 'f.aiff': cannot write the temporary copy in '" },
        { "a full $TMPDIR behind standard input", "cat in.wav | (ulimit -f 40 && $R - o.wav)", 1,
          "cannot read input '-': cannot make a temporary copy of the stream in '" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = shell (c.line);

        EXPECT_EQ (result.exitCode, c.status) << result.output;
        EXPECT_TRUE (result.output.contains (c.printed)) << result.output;
        EXPECT_FALSE (result.output.containsChar ((juce::juce_wchar) 0x1b)) << "no raw escape: " << result.output;

        if (c.status != 0)
        {
            EXPECT_TRUE (
                result.output.fromFirstOccurrenceOf ("velmor-render: ", false, false).trimEnd().indexOfChar ('\n') < 0)
                << "one line: " << result.output;
        }

        if (c.sameAsReference != nullptr)
        {
            EXPECT_TRUE (bytesOf (dir.getChildFile (c.sameAsReference)) == bytesOf (reference));
        }

        if (c.sameSamples != nullptr)
        {
            EXPECT_TRUE (sameSamples (dir.getChildFile (c.sameSamples), reference));
        }

        dir.getChildFile ("o.wav").deleteFile();
    }

    EXPECT_EQ (dir.getChildFile ("tmp").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "no temporary file stays behind";
}

// A batch starts one rendering thread for each processor the process may run on, not for each
// processor of the machine: under taskset, the process has its main thread and one more.
TEST_F (RenderStreams, ABatchRunsOneThreadForEachProcessorItMayUse)
{
    const auto result =
        shell ("mkdir batch && for i in 1 2 3 4; do cp in.wav t$i.wav; done; "
               "taskset -c 0 $R -o batch --block 1 t1.wav t2.wav t3.wav t4.wav > log 2>&1 & pid=$!; most=0; "
               "while [ -d /proc/$pid/task ]; do n=$(ls /proc/$pid/task 2>/dev/null | wc -l); "
               "[ \"$n\" -gt \"$most\" ] && most=$n; sleep 0.01; done; wait $pid; s=$?; echo threads $most; exit $s");

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("threads 2")) << result.output;
}
