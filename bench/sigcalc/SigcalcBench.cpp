// One scripted run of 1,000,000 random messages, its keys from a file, its output to each
// of three sinks: a pipe drained here, a file on tmpfs (/dev/shm, else $TMPDIR or /tmp),
// /dev/null. Beside it on each sink, the floor (Floor.cpp: the same keys and the same
// output bytes from a table of the 65,536 signature lines, no terminal, no escape
// sequences, no echo). Goals, in wall time against the floor: to the pipe and to the file
// within 1.3 times, to /dev/null within 1.6 times.
//
// Run pinned, with medians, the two programs in turn:
// taskset -c 12-14 build/bench/sigcalc/sigcalc_bench --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include "TmpfsFolder.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int Messages = 1'000'000;

// Random valid messages, each key as an operator types it: a one-digit node ended by
// Enter, a two-digit node ending itself, the terminal ended by Enter.
std::string MakeScript()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> nodes(1, 32);
    std::uniform_int_distribution<int> terminals(1, 4);
    std::string script;
    script.reserve(static_cast<std::size_t>(Messages) * 5);
    for (int message = 0; message < Messages; ++message) {
        const int node = nodes(random);
        script += std::to_string(node);
        if (node < 10) script += '\r';
        script += static_cast<char>('0' + terminals(random));
        script += '\r';
    }
    script += '\x18';
    return script;
}

enum class Sink { Pipe, File, DevNull };

// The output file on tmpfs where there is one, so the file sink measures the page cache
// and not a disk.
std::string TemporaryPath(const std::string& name)
{
    return TmpfsFolder() + "/sigcalc_bench_" + name + "_" + std::to_string(getpid());
}

struct RunResult {
    std::size_t pipedBytes = 0;  // what came through the pipe sink
    int waitStatus = -1;
    double cpuSeconds = 0;  // user and system time of the program
};

// Runs `argv` without a controlling terminal, `inputFile` as its standard input, its
// standard output to `sink` (kept in `keep` when given and a pipe), its standard error to
// /dev/null.
RunResult Run(const std::vector<const char*>& argv, const std::string& inputFile, Sink sink,
    const std::string& outputFile, std::string* keep = nullptr)
{
    int fromChild[2] = {-1, -1};
    if (sink == Sink::Pipe && pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
    if (sink == Sink::Pipe) {
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    } else if (sink == Sink::File) {
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, argv[0], &actions, &attributes, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (fromChild[1] >= 0) close(fromChild[1]);
    if (spawned != 0) {
        if (fromChild[0] >= 0) close(fromChild[0]);
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned));
    }

    RunResult result;
    if (fromChild[0] >= 0) {
        static char chunk[1 << 16];
        for (;;) {
            const ssize_t count = read(fromChild[0], chunk, sizeof chunk);
            if (count <= 0) break;
            result.pipedBytes += static_cast<std::size_t>(count);
            if (keep != nullptr) keep->append(chunk, static_cast<std::size_t>(count));
        }
        close(fromChild[0]);
    }
    rusage usage{};
    wait4(child, &result.waitStatus, 0, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return result;
}

struct Workload {
    std::string scriptFile = TemporaryPath("script");
    std::string outputFile = TemporaryPath("output");
    std::size_t outputBytes = 0;

    // The floor must write what sigcalc writes, byte for byte.
    Workload()
    {
        std::signal(SIGPIPE, SIG_IGN);
        if (!(std::ofstream(scriptFile, std::ios::binary) << MakeScript()))
            throw std::runtime_error("cannot write the script to " + scriptFile);
        std::string output;
        const RunResult run = Run({SIGCALC_PROGRAM, nullptr}, scriptFile, Sink::Pipe, outputFile, &output);
        // Introduction, 68 bytes a message, the node prompt and CR LF after Ctrl+X.
        const std::size_t expected = 246 + 68 * static_cast<std::size_t>(Messages) + 18 + 2;
        if (!WIFEXITED(run.waitStatus) || WEXITSTATUS(run.waitStatus) != 0 || output.size() != expected)
            throw std::runtime_error("sigcalc did not write the expected output");
        std::string floorOutput;
        Run({SIGCALC_FLOOR_PROGRAM, nullptr}, scriptFile, Sink::Pipe, outputFile, &floorOutput);
        if (floorOutput != output) throw std::runtime_error("the floor does not write what sigcalc writes");
        outputBytes = output.size();
    }
    ~Workload()
    {
        std::remove(scriptFile.c_str());
        std::remove(outputFile.c_str());
    }
};

Workload& SharedWorkload()
{
    static Workload workload;
    return workload;
}

enum class Program { Sigcalc, Floor };

std::vector<const char*> CommandOf(Program program)
{
    return {program == Program::Sigcalc ? SIGCALC_PROGRAM : SIGCALC_FLOOR_PROGRAM, nullptr};
}

void BM_Run(benchmark::State& state, Program program, Sink sink)
{
    Workload& workload = SharedWorkload();
    const std::vector<const char*> command = CommandOf(program);
    double cpuSeconds = 0;
    for (auto _ : state) {
        if (sink == Sink::File) {
            // A new file each time: ext4 flushes a file truncated and written again when it is
            // closed, which made the time of a run depend on the one before.
            state.PauseTiming();
            std::remove(workload.outputFile.c_str());
            state.ResumeTiming();
        }
        const RunResult run = Run(command, workload.scriptFile, sink, workload.outputFile);
        // /dev/null keeps no count of what it took.
        std::size_t writtenBytes = workload.outputBytes;
        if (sink == Sink::Pipe) {
            writtenBytes = run.pipedBytes;
        } else if (sink == Sink::File) {
            state.PauseTiming();
            std::error_code error;
            writtenBytes = static_cast<std::size_t>(std::filesystem::file_size(workload.outputFile, error));
            state.ResumeTiming();
            if (error) writtenBytes = 0;
        }
        if (!WIFEXITED(run.waitStatus) || WEXITSTATUS(run.waitStatus) != 0 || writtenBytes != workload.outputBytes) {
            state.SkipWithError("the run failed or wrote the wrong number of bytes");
            break;
        }
        cpuSeconds += run.cpuSeconds;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(workload.outputBytes));
    state.counters["cpu_ns_per_message"] =
        benchmark::Counter(cpuSeconds * 1e9 / Messages, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_Run, sigcalc_to_pipe, Program::Sigcalc, Sink::Pipe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, floor_to_pipe, Program::Floor, Sink::Pipe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, sigcalc_to_file, Program::Sigcalc, Sink::File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, floor_to_file, Program::Floor, Sink::File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, sigcalc_to_devnull, Program::Sigcalc, Sink::DevNull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, floor_to_devnull, Program::Floor, Sink::DevNull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
