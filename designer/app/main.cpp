// TORWICK: writes the skeleton of a new component class.

#include "Application.h"
#include "Startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt aborts with a backtrace; say in one line what to do instead.
bool DisplayAvailable(const char* program)
{
#if defined(__unix__) && !defined(__APPLE__)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
            "torwick: no display to show the window on; start it in a desktop session, "
            "or without one under Xvfb: xvfb-run -a %s\n",
            program);
        return false;
    }
#endif
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, reported as "Disk full", instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A write into a pipe or socket whose reader has gone then fails with EPIPE, reported as its
    // I/O error or ignored where nobody is told, instead of killing the program and the design.
    std::signal(SIGPIPE, SIG_IGN);
    if (!DisplayAvailable(argv[0])) return EXIT_FAILURE;
    vcl::TApplication application(argc, argv);
    StartDesigner();
    return vcl::Application->Run();
}
