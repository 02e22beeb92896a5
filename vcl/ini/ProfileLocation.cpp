// Where a profile file lives, and the folders a write makes for it.

#include "ProfileLocation.h"

#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {
namespace {

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::string ConfigDirectory()
{
    // A relative or empty XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
    return HomeDirectory() + "/.config";
}

}  // namespace

ProfileLocation LocateProfile(std::string_view fileName)
{
    if (fileName.find('/') != std::string_view::npos) return {std::string(fileName), {}};
    std::string directory = ConfigDirectory();
    return {directory + "/" + std::string(fileName), directory};
}

std::string ProfilePath(std::string_view fileName) { return LocateProfile(fileName).path; }

void MakeDirectories(const std::string& directory)
{
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1))
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
    ::mkdir(directory.c_str(), 0700);
}

}  // namespace vcl
