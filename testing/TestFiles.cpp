#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace torwick::testing {

std::string FileBytes(const std::filesystem::path& path)
{
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t OpenDescriptorCount()
{
    std::error_code ignored;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", ignored), end; entry != end;
         entry.increment(ignored))
        ++count;
    return count;
}

}  // namespace torwick::testing
