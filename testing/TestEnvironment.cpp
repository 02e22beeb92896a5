#include "TestEnvironment.h"

#include <algorithm>
#include <string_view>
#include <utility>

extern char** environ;

namespace torwick::testing {

ChildEnvironment::ChildEnvironment(std::vector<std::string> settings)
{
    std::vector<std::string> names;
    for (std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        names.push_back(setting.substr(0, equals) + "=");
        if (equals != std::string::npos) settings_.push_back(std::move(setting));
    }
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const bool named = std::any_of(
            names.begin(), names.end(), [&](const std::string& name) { return variable.starts_with(name); });
        if (!named) settings_.emplace_back(variable);
    }
    for (std::string& setting : settings_) pointers_.push_back(setting.data());
    pointers_.push_back(nullptr);
}

}  // namespace torwick::testing
