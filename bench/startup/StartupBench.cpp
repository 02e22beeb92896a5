// Whole-process start-up: each repetition forks and execs one program offscreen
// and waits for it; the time is the wall time from fork to exit, the memory the
// child's peak resident set as wait4 reports it, and beside the time the CPU time
// the child used, which a busy machine disturbs less. The designer is set against
// two floors: a bare main window, and its own two layouts built by plain Qt, which
// paint its first picture (goal: at most 1.03x of that one).
// Medians over the repetitions, which run interleaved so that the machine's
// load falls on all three alike; the ratios follow the table.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildRun {
    double seconds;
    double cpuSeconds;
    long peakKiB;
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

ChildRun RunOnce(const char* program, const std::string& configuration)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The designer finds no torwick.ini, as on a first start.
        setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
        // Qt's remarks about the offscreen platform would break up the table.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, STDERR_FILENO);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0, 0};
    return {std::chrono::duration<double>(end - start).count(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
        usage.ru_maxrss};
}

void StartUp(benchmark::State& state, const char* program)
{
    char directory[] = "/tmp/torwick-startup-XXXXXX";
    const std::string configuration = mkdtemp(directory) ? directory : "/tmp";
    for (auto _ : state) {
        const ChildRun run = RunOnce(program, configuration);
        if (run.seconds < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["cpu_ms"] = run.cpuSeconds * 1e3;
        state.counters["peak_rss_KiB"] = static_cast<double>(run.peakKiB);
    }
    rmdir(configuration.c_str());
}

// The console table, then the designer's medians over each floor's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& report : reports) {
            if (report.run_type != Run::RT_Aggregate || report.aggregate_name != "median") continue;
            const auto cpu = report.counters.find("cpu_ms");
            const auto rss = report.counters.find("peak_rss_KiB");
            if (cpu == report.counters.end() || rss == report.counters.end()) continue;
            medians_[report.run_name.function_name] = {
                report.GetAdjustedRealTime(), cpu->second.value, rss->second.value};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto designer = medians_.find("StartUp/designer");
        if (designer == medians_.end()) return;
        for (const auto& [name, floor] : medians_) {
            if (name == designer->first) continue;
            std::printf("designer / %-24s time %.3fx   CPU time %.3fx   peak memory %.3fx\n", name.c_str(),
                designer->second.time / floor.time, designer->second.cpuMs / floor.cpuMs,
                designer->second.peakKiB / floor.peakKiB);
        }
    }

private:
    struct Median {
        double time;
        double cpuMs;
        double peakKiB;
    };
    std::map<std::string, Median> medians_;
};

}  // namespace

BENCHMARK_CAPTURE(StartUp, bare_window, FLOOR_PROBE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(StartUp, plain_layouts, LAYOUTS_PROBE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(StartUp, designer, DESIGNER_PROBE)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // 201 interleaved runs of each unless the command line says otherwise (a later flag
    // wins): on a busy machine the medians of fewer runs move by several per cent.
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=201";
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, {repetitions, interleaved});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
