#pragma once
// Whole files as tests read them back.

#include <filesystem>
#include <string>

namespace torwick::testing {

// The bytes of a regular file; "" when there is none, and for anything else (the read of a FIFO
// would wait for a writer).
std::string FileBytes(const std::filesystem::path& path);

}  // namespace torwick::testing
