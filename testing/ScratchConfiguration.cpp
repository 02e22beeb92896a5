#include "ScratchConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace torwick::testing {

ScratchFolder::ScratchFolder(const std::filesystem::path& parent)
{
    std::string pattern = (parent / "torwick-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    root_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

ScratchConfiguration::ScratchConfiguration()
{
    std::filesystem::create_directory(Config());
    Set("XDG_CONFIG_HOME", Config().string());
}

ScratchConfiguration::~ScratchConfiguration()
{
    for (auto variable = saved_.rbegin(); variable != saved_.rend(); ++variable)
        if (variable->second) ::setenv(variable->first.c_str(), variable->second->c_str(), 1);
        else ::unsetenv(variable->first.c_str());
}

void ScratchConfiguration::Set(const std::string& name, const std::optional<std::string>& value)
{
    const bool seen =
        std::any_of(saved_.begin(), saved_.end(), [&](const auto& variable) { return variable.first == name; });
    if (!seen) {
        const char* before = std::getenv(name.c_str());
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

}  // namespace torwick::testing
