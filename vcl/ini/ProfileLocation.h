#pragma once
// Within the profile layer: what decides where a profile file lives.

#include <string>
#include <string_view>

namespace vcl {

// A name without a "/", which lives in the user's configuration directory.
bool IsBareName(std::string_view fileName);

// Creates the missing directories of the path, each with mode 0700. Failures are left for the
// open that follows to report, which also covers a "directory" that is a regular file.
void MakeDirectories(const std::string& directory);

}  // namespace vcl
