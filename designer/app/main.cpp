// TORWICK: writes the skeleton of a new component class.

#include "Application.h"
#include "Startup.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

namespace {

// ---- The command line: --help and --version, GNU style; nothing else is taken -------------------

constexpr std::string_view Usage = "Usage: torwick [--help | --version]\n"
                                   "Opens the window in which a new component class is described: its name, base\n"
                                   "class, palette page, comment and properties. File > Save... writes its Object\n"
                                   "Pascal unit.\n"
                                   "\n"
                                   "The pick lists of the window are kept in $XDG_CONFIG_HOME/torwick.ini (else in\n"
                                   "~/.config/torwick.ini). The window needs a display: DISPLAY, WAYLAND_DISPLAY or\n"
                                   "QT_QPA_PLATFORM names it.\n"
                                   "\n"
                                   "Exit status: 0 when the window has been closed, 1 when there is no display or it\n"
                                   "cannot be opened, 2 for a wrong argument.\n";

constexpr std::string_view Version = "torwick " TORWICK_VERSION "\n";

constexpr int WrongArgument = 2;

// The whole text, flushed at once: false when the stream could not take it.
bool Say(std::FILE* stream, std::string_view text)
{
    std::fprintf(stream, "%.*s", static_cast<int>(text.size()), text.data());
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

// The exit status when the arguments are all the program is asked for; nothing when the window is.
std::optional<int> AnswerArguments(int argc, char** argv)
{
    if (argc <= 1) return std::nullopt;
    const std::string_view option = argv[1];
    const bool known = option == "--help" || option == "--version";
    // One option at most: whatever follows it is as unexpected as an unknown one.
    if (!known || argc > 2) {
        const std::string message =
            "torwick: unexpected argument '" + std::string(known ? argv[2] : argv[1]) + "'\nTry 'torwick --help'.\n";
        Say(stderr, message);
        return WrongArgument;
    }
    if (!Say(stdout, option == "--help" ? Usage : Version)) {
        const std::string message =
            std::string("torwick: cannot write to standard output: ") + std::strerror(errno) + "\n";
        Say(stderr, message);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// ---- The display --------------------------------------------------------------------------------

std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WhatToDo(const char* program)
{
    return std::string("start it in a desktop session, or without one under Xvfb: xvfb-run -a ") + program + "\n";
}

// Without a display Qt aborts with a backtrace; say in one line what to do instead.
bool DisplayAvailable(const char* program)
{
    if (Setting("DISPLAY").empty() && Setting("WAYLAND_DISPLAY").empty() && Setting("QT_QPA_PLATFORM").empty()) {
        Say(stderr, "torwick: no display to show the window on; " + WhatToDo(program));
        return false;
    }
    return true;
}

bool QtHasWaylandPlugin()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*wayland*")}, QDir::Files).isEmpty();
}

// What Qt tries, in its own order: the platform named, else the Wayland display, then the X one.
std::string DisplaysTried()
{
    const std::string platform = Setting("QT_QPA_PLATFORM");
    if (!platform.empty()) return "the Qt platform " + platform;
    std::vector<std::string> tried;
    if (const std::string wayland = Setting("WAYLAND_DISPLAY"); !wayland.empty())
        tried.push_back(
            "the Wayland display " + wayland + (QtHasWaylandPlugin() ? "" : " (Qt's Wayland plugin is not installed)"));
    if (const std::string x11 = Setting("DISPLAY"); !x11.empty()) tried.push_back("the X display " + x11);
    std::string joined;
    for (const std::string& each : tried) joined += (joined.empty() ? "" : " or ") + each;
    return joined;
}

// Qt ends the program with abort() when no platform plugin opens a display. While the
// application object is built, its fatal message becomes our one line and exit 1; its warnings
// are held back meanwhile, and passed on once a display is open.
class DisplayOpening {
public:
    explicit DisplayOpening(const char* program)
    {
        program_ = program;
        previous_ = qInstallMessageHandler(Hold);
    }
    ~DisplayOpening()
    {
        qInstallMessageHandler(previous_);
        for (const HeldMessage& held : held_) {
            const QMessageLogContext context(held.file, held.line, held.function, held.category);
            qt_message_output(held.type, context, held.text);
        }
        held_.clear();
    }
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

private:
    struct HeldMessage {
        QtMsgType type;
        const char* file;
        int line;
        const char* function;
        const char* category;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtFatalMsg) {
            Say(stderr, "torwick: cannot open " + DisplaysTried() + "; " + WhatToDo(program_));
            std::_Exit(EXIT_FAILURE);
        }
        held_.push_back({type, context.file, context.line, context.function, context.category, text});
    }

    static inline const char* program_ = "torwick";
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<HeldMessage> held_;
};

// ---- Descriptors --------------------------------------------------------------------------------

// Qt, GLib and the save dialog open descriptors of their own as they go; the soft limit a
// shell hands down is often far below the hard one, which the user may have without asking.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerArguments(argc, argv)) return *answered;
    // Past a file-size limit a write then fails with EFBIG, reported as "Disk full", instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A write into a pipe or socket whose reader has gone then fails with EPIPE, reported as its
    // I/O error or ignored where nobody is told, instead of killing the program and the design.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();
    if (!DisplayAvailable(argv[0])) return EXIT_FAILURE;
    std::optional<DisplayOpening> opening(std::in_place, argv[0]);
    vcl::TApplication application(argc, argv);
    opening.reset();
    StartDesigner();
    return vcl::Application->Run();
}
