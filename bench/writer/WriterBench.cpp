// The unit writer against the floor: the same bytes written with one open, one
// write and a close. Both write to a file on tmpfs (/dev/shm, else $TMPDIR or
// /tmp), where the disk costs nothing and the writer's own work shows.
// Run: build/bench/writer/writer_bench
#include "TmpfsFolder.h"
#include "UnitWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace torwick;

namespace {

const std::string Target = TmpfsFolder() + "/torwick-writer-bench-" + std::to_string(::getpid()) + ".pas";

// The remainders of i mix the shapes a property can take. Property 0 reads from FProperty00000,
// has default 42 and is not published; property 1 reads through GetProperty00001, has no default
// and is published.
ComponentDefinition MakeDefinition(int count)
{
    ComponentDefinition definition;
    definition.ClassName = "TBenchComponent";
    definition.Comment = "A component with many properties";
    for (int i = 0; i < count; ++i) {
        TPropVals values;
        char name[24];
        std::snprintf(name, sizeof name, "Property%05d", i);  // in list order, so setup stays cheap
        values.PropName = name;
        values.PropTypeName = "Integer";
        values.ReadSpec = i % 2 ? "Get" + values.PropName.Str() : "F" + values.PropName.Str();
        values.WriteSpec = "Set" + values.PropName.Str();
        values.DefaultValue = i % 3 ? "" : "42";
        values.IsPublished = i % 4 != 0;
        definition.Properties.AddOrReplace(std::move(values));
    }
    return definition;
}

void BM_WriteComponentUnit(benchmark::State& state)
{
    // Built before the timed loop, so the time is that of writing alone.
    const ComponentDefinition definition = MakeDefinition(static_cast<int>(state.range(0)));
    for (auto _ : state) WriteComponentUnit(Target, definition);
    // Opened at its end, the file gives its size as the position. Every pass writes the same
    // definition, so the last file's size stands for each.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::ifstream(Target, std::ios::ate).tellg()));
}

void BM_Floor_OneWrite(benchmark::State& state)
{
    WriteComponentUnit(Target, MakeDefinition(static_cast<int>(state.range(0))));
    std::ostringstream text;
    text << std::ifstream(Target, std::ios::binary).rdbuf();
    const std::string bytes = text.str();
    for (auto _ : state) {
        const int fd = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("write failed");
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The console table, then the writer's time over the floor's at each size: the medians
// when the run has repetitions, which are reported after the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& report : reports) {
            if (report.run_type == Run::RT_Aggregate && report.aggregate_name != "median") continue;
            times_[report.run_name.str()] = report.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* size : {"10", "1000", "30000"}) {
            const auto writer = times_.find(std::string("BM_WriteComponentUnit/") + size);
            const auto floor = times_.find(std::string("BM_Floor_OneWrite/") + size);
            if (writer == times_.end() || floor == times_.end()) continue;
            std::printf("writer / floor, %5s properties: %.3fx (goal 1.25x)\n", size, writer->second / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_WriteComponentUnit)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_OneWrite)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("target", Target);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(Target.c_str());
}
