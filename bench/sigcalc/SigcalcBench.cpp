// One scripted run of 1,000,000 messages through pipes, sigcalc against the floor program
// that writes the same output bytes. The goal is sigcalc within 1.5 times the floor.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int Messages = 1'000'000;

// Every node and terminal in turn: one-digit nodes ended by Enter, two-digit nodes ending
// themselves, every terminal ended by Enter.
std::string MakeScript()
{
    std::string script;
    script.reserve(static_cast<std::size_t>(Messages) * 5);
    for (int message = 0; message < Messages; ++message) {
        const int node = 1 + message % 32;
        const int terminal = 1 + (message / 32) % 4;
        script += std::to_string(node);
        if (node < 10) {
            script += '\r';
        }
        script += static_cast<char>('0' + terminal);
        script += '\r';
    }
    script += '\x18';
    return script;
}

struct RunResult {
    std::size_t outputBytes = 0;
    int waitStatus = -1;
};

// Runs `argv` without a controlling terminal, `input` through a pipe to its standard
// input, its standard output drained from a pipe (and kept when `keep` is given), its
// standard error to /dev/null.
RunResult Run(const std::vector<const char*>& argv, const std::string& input, std::string* keep = nullptr)
{
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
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
    close(fromChild[1]);
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }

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
    static char chunk[1 << 16];
    for (;;) {
        const ssize_t count = read(fromChild[0], chunk, sizeof chunk);
        if (count <= 0) {
            break;
        }
        result.outputBytes += static_cast<std::size_t>(count);
        if (keep != nullptr) {
            keep->append(chunk, static_cast<std::size_t>(count));
        }
    }
    close(fromChild[0]);
    feeder.join();
    waitpid(child, &result.waitStatus, 0);
    return result;
}

struct Workload {
    std::string script = MakeScript();
    std::string outputFile;
    std::size_t outputBytes = 0;

    // The floor writes what sigcalc wrote, so both send exactly the same bytes.
    Workload()
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::string output;
        const RunResult run = Run({SIGCALC_PROGRAM, nullptr}, script, &output);
        // Introduction, 68 bytes a message, the node prompt and CR LF after Ctrl+X.
        const std::size_t expected = 246 + 68 * static_cast<std::size_t>(Messages) + 18 + 2;
        if (!WIFEXITED(run.waitStatus) || WEXITSTATUS(run.waitStatus) != 0 || output.size() != expected) {
            throw std::runtime_error("sigcalc did not write the expected output");
        }
        outputFile = (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp") +
            "/sigcalc_bench_output_" + std::to_string(getpid());
        std::ofstream(outputFile, std::ios::binary) << output;
        outputBytes = output.size();
    }
    ~Workload() { std::remove(outputFile.c_str()); }
};

Workload& SharedWorkload()
{
    static Workload workload;
    return workload;
}

void Measure(benchmark::State& state, const std::vector<const char*>& argv)
{
    Workload& workload = SharedWorkload();
    for (auto _ : state) {
        const RunResult run = Run(argv, workload.script);
        if (run.outputBytes != workload.outputBytes) {
            state.SkipWithError("wrong output size");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(workload.outputBytes));
    state.counters["messages"] = Messages;
}

void BM_SigcalcScriptedRun(benchmark::State& state) { Measure(state, {SIGCALC_PROGRAM, nullptr}); }

void BM_FloorSameBytes(benchmark::State& state)
{
    Measure(state, {SIGCALC_FLOOR_PROGRAM, SharedWorkload().outputFile.c_str(), nullptr});
}

BENCHMARK(BM_SigcalcScriptedRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
