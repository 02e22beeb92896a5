#pragma once
// The platform's short string: at most 255 8-bit characters. Whatever a
// composition would put past the 255th character is dropped.

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    // A short text converts freely, from and to a plain text.
    ShortString(std::string_view text) { Append(text); }
    ShortString(const char* text) : ShortString(std::string_view(text)) {}
    ShortString(const std::string& text) : ShortString(std::string_view(text)) {}

    ShortString& Append(std::string_view text)
    {
        const std::size_t room = MaxLength - bytes_.size();
        bytes_.append(text.data(), text.size() < room ? text.size() : room);
        return *this;
    }

    std::string_view View() const { return bytes_; }
    operator std::string_view() const { return bytes_; }
    const std::string& Str() const { return bytes_; }
    std::size_t Length() const { return bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }

    friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

private:
    std::string bytes_;
};

inline ShortString operator+(ShortString a, std::string_view b) { return a.Append(b); }

}  // namespace vcl
