// Writes the worked example's unit, the blinking label, with the unit writer to the path given,
// and fails unless its bytes are the ones the example gives.
#include "BlinkUnit.h"
#include "UnitWriter.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

// Exits with 2 on a wrong argument count, 1 when writing fails or the bytes differ, and 0 on an
// exact match, so a calling script can stop on any non-zero status.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    torwick::ComponentDefinition definition;
    definition.ClassName = "TBlinkLabel";
    definition.BaseClass = "TGraphicControl";
    definition.PalettePage = "Samples";
    definition.Comment = "Blinking label";
    torwick::TPropVals interval;
    interval.PropName = "Interval";
    interval.PropTypeName = "Integer";
    interval.ReadSpec = "FInterval";
    interval.WriteSpec = "SetInterval";
    interval.DefaultValue = "500";
    interval.IsPublished = true;
    definition.Properties.AddOrReplace(interval);
    // Unlike Interval, this property sets neither WriteSpec nor DefaultValue and is not published,
    // so the example covers both kinds.
    torwick::TPropVals running;
    running.PropName = "Running";
    running.PropTypeName = "Boolean";
    running.ReadSpec = "GetRunning";
    running.IsPublished = false;
    definition.Properties.AddOrReplace(running);
    try {
        torwick::WriteComponentUnit(argv[1], definition);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    // Read back in binary so that line ends are compared as they are on disk. A file that cannot
    // be opened reads as an empty string.
    std::ifstream file(argv[1], std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // On a mismatch the written file stays in place and can be compared by hand.
    if (written != torwick::testing::BlinkUnit) {
        std::fprintf(stderr, "%s: not the worked example's unit\n", argv[1]);
        return 1;
    }
    return 0;
}
