#pragma once
// The bytes the program must write, spelt out here on their own so that a slip in the
// program's texts shows.

#include <initializer_list>
#include <string>
#include <string_view>

namespace sigcalc::expected {

inline const std::string Introduction = "\n\rType-in active-set of messages, crtl-z to clear, crtl-x to quit"
                                        "\n\rDo not enter remote-output, nor Notification messages."
                                        "\n\rFOR KOBRANT: Node range = 1 - 32. Terminal range = 1 - 4."
                                        "\n\rFOR KOBRANT: Signature-calc starts from latest msg on stack."
                                        "\n\r\n\r";
inline const std::string NodePrompt = "Destination-node: ";
inline const std::string TerminalPrompt = " Destination-terminal: ";
inline const std::string LineBreak = "\r\n";

// The standard output of messages that each reached their signature line.
inline std::string Lines(std::initializer_list<std::string_view> signatures)
{
    std::string bytes;
    for (const std::string_view signature : signatures)
        bytes += NodePrompt + TerminalPrompt + "  SIGNATURE:" + std::string(signature) + "\n\r";
    return bytes;
}

// What follows the last signature line when the program is left at the node prompt.
inline const std::string QuitAtNode = NodePrompt + LineBreak;

}  // namespace sigcalc::expected
