#pragma once
// The names a profile test's scratch folder holds.

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace vcl::testing {

// The names in `directory`; none when it cannot be read (it may not be there).
inline std::set<std::string> EntriesOf(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
        names.insert(entry.path().filename());
    return names;
}

}  // namespace vcl::testing
