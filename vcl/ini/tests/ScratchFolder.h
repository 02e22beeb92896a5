#pragma once
// The files the profile tests put in their scratch folders, and what those folders hold.

#include <filesystem>
#include <fstream>
#include <ios>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace vcl::testing {

// `bytes` as the whole of the file, made or cut to them.
inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
