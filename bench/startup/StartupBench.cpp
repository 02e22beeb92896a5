// Whole-process start-up: each iteration forks and execs one program offscreen
// and waits for it; the time is the wall time from fork to exit, the memory the
// child's peak resident set as wait4 reports it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double seconds;
    long peakKiB;
};

Run RunOnce(const char* program, const std::string& configuration)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The designer finds no torwick.ini, as on a first start.
        setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

void StartUp(benchmark::State& state, const char* program)
{
    char directory[] = "/tmp/torwick-startup-XXXXXX";
    const std::string configuration = mkdtemp(directory) ? directory : "/tmp";
    long peak = 0;
    for (auto _ : state) {
        const Run run = RunOnce(program, configuration);
        if (run.seconds < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
    rmdir(configuration.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(StartUp, floor, FLOOR_PROBE)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StartUp, designer, DESIGNER_PROBE)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
