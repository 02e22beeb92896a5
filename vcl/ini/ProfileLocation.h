#pragma once
// Where a profile file lives. A bare name, one without a "/" such as "torwick.ini", lives in
// the user's configuration directory: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the home the password database gives when HOME is unset or empty); a write
// creates that directory, each missing folder with mode 0700. A name with a directory part
// is used as it stands, and a write creates none of its folders.

#include <string>
#include <string_view>

namespace vcl {

struct ProfileLocation {
    std::string path;             // the file
    std::string configDirectory;  // for a bare name, the folder it lives in; empty for any other
};

ProfileLocation LocateProfile(std::string_view fileName);

// LocateProfile(fileName).path.
std::string ProfilePath(std::string_view fileName);

// Creates the missing folders of the path, each with mode 0700. Failures are left for the
// open that follows to report, which also covers a "directory" that is a regular file.
void MakeDirectories(const std::string& directory);

}  // namespace vcl
