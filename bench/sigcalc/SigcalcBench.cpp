// One scripted run of 1,000,000 random messages, its keys through a pipe, its output to
// each of three sinks: a pipe drained here, a file, /dev/null. Beside it on each sink, the
// floor (a program that only drains the same input and writes the same output bytes in
// one write) and cat of the same output bytes. Goals: to a file within 1.2 times the
// floor; to /dev/null within 2 times cat.
//
// Run pinned, with medians: taskset -c 12-14 build/bench/sigcalc/sigcalc_bench
// --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
        if (node < 10) {
            script += '\r';
        }
        script += static_cast<char>('0' + terminals(random));
        script += '\r';
    }
    script += '\x18';
    return script;
}

enum class Sink { Pipe, File, DevNull };

std::string TemporaryPath(const std::string& name)
{
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory != nullptr ? directory : "/tmp") + "/sigcalc_bench_" + name + "_" +
        std::to_string(getpid());
}

struct RunResult {
    std::size_t pipedBytes = 0;  // what came through the pipe sink
    int waitStatus = -1;
    double cpuSeconds = 0;  // user and system time of the program
};

// Runs `argv` without a controlling terminal, `input` through a pipe to its standard
// input, its standard output to `sink` (kept in `keep` when given and a pipe), its standard
// error to /dev/null.
RunResult Run(const std::vector<const char*>& argv, const std::string& input, Sink sink, const std::string& outputFile,
    std::string* keep = nullptr)
{
    int toChild[2];
    int fromChild[2] = {-1, -1};
    if (pipe2(toChild, O_CLOEXEC) != 0 || (sink == Sink::Pipe && pipe2(fromChild, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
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
    close(toChild[0]);
    if (fromChild[1] >= 0) {
        close(fromChild[1]);
    }
    if (spawned != 0) {
        close(toChild[1]);
        if (fromChild[0] >= 0) {
            close(fromChild[0]);
        }
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }

    // A program that reads no input (cat of a file) leaves the feeder a pipe nobody reads.
    std::thread feeder([&input, fd = toChild[1]] {
        std::size_t sent = 0;
        while (sent < input.size()) {
            const ssize_t written = write(fd, input.data() + sent, input.size() - sent);
            if (written <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(written);
        }
        close(fd);
    });
    RunResult result;
    if (fromChild[0] >= 0) {
        static char chunk[1 << 16];
        for (;;) {
            const ssize_t count = read(fromChild[0], chunk, sizeof chunk);
            if (count <= 0) {
                break;
            }
            result.pipedBytes += static_cast<std::size_t>(count);
            if (keep != nullptr) {
                keep->append(chunk, static_cast<std::size_t>(count));
            }
        }
        close(fromChild[0]);
    }
    rusage usage{};
    wait4(child, &result.waitStatus, 0, &usage);
    feeder.join();
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return result;
}

struct Workload {
    std::string script = MakeScript();
    std::string expectedFile = TemporaryPath("expected");
    std::string outputFile = TemporaryPath("output");
    std::size_t outputBytes = 0;

    // The floor and cat write what sigcalc wrote, so all send exactly the same bytes.
    Workload()
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::string output;
        const RunResult run = Run({SIGCALC_PROGRAM, nullptr}, script, Sink::Pipe, outputFile, &output);
        // Introduction, 68 bytes a message, the node prompt and CR LF after Ctrl+X.
        const std::size_t expected = 246 + 68 * static_cast<std::size_t>(Messages) + 18 + 2;
        if (!WIFEXITED(run.waitStatus) || WEXITSTATUS(run.waitStatus) != 0 || output.size() != expected) {
            throw std::runtime_error("sigcalc did not write the expected output");
        }
        std::ofstream(expectedFile, std::ios::binary) << output;
        outputBytes = output.size();
    }
    ~Workload()
    {
        std::remove(expectedFile.c_str());
        std::remove(outputFile.c_str());
    }
};

Workload& SharedWorkload()
{
    static Workload workload;
    return workload;
}

enum class Program { Sigcalc, Floor, Cat };

std::vector<const char*> CommandOf(Program program)
{
    const Workload& workload = SharedWorkload();
    switch (program) {
    case Program::Sigcalc:
        return {SIGCALC_PROGRAM, nullptr};
    case Program::Floor:
        return {SIGCALC_FLOOR_PROGRAM, workload.expectedFile.c_str(), nullptr};
    case Program::Cat:
        return {"/bin/cat", workload.expectedFile.c_str(), nullptr};
    }
    return {};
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
        const RunResult run = Run(command, workload.script, sink, workload.outputFile);
        // /dev/null keeps no count of what it took.
        std::size_t writtenBytes = workload.outputBytes;
        if (sink == Sink::Pipe) {
            writtenBytes = run.pipedBytes;
        } else if (sink == Sink::File) {
            state.PauseTiming();
            std::error_code error;
            writtenBytes = static_cast<std::size_t>(std::filesystem::file_size(workload.outputFile, error));
            state.ResumeTiming();
            if (error) {
                writtenBytes = 0;
            }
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
BENCHMARK_CAPTURE(BM_Run, cat_to_pipe, Program::Cat, Sink::Pipe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, sigcalc_to_file, Program::Sigcalc, Sink::File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, floor_to_file, Program::Floor, Sink::File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, cat_to_file, Program::Cat, Sink::File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, sigcalc_to_devnull, Program::Sigcalc, Sink::DevNull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, floor_to_devnull, Program::Floor, Sink::DevNull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Run, cat_to_devnull, Program::Cat, Sink::DevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
