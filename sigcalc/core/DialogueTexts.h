#pragma once
// Every fixed text the calculator prints, byte for byte as it goes out.

namespace sigcalc {

// The dialogue's fixed texts: every text it prints but the signature's digits, each
// ended by the "$" of the DOS print-string call. The introduction and the signature line
// end their lines LF CR; only the line break is CR LF. Those byte orders are the
// program's own and go out as they stand.
inline constexpr char Introduction[] = "\n\r"
                                       "Type-in active-set of messages, crtl-z to clear, crtl-x to quit\n\r"
                                       "Do not enter remote-output, nor Notification messages.\n\r"
                                       "FOR KOBRANT: Node range = 1 - 32. Terminal range = 1 - 4.\n\r"
                                       "FOR KOBRANT: Signature-calc starts from latest msg on stack.\n\r"
                                       "\n\r$";
inline constexpr char NodePrompt[] = "Destination-node: $";
inline constexpr char TerminalPrompt[] = " Destination-terminal: $";
inline constexpr char SignatureLabel[] = "  SIGNATURE:$";
inline constexpr char LineBreak[] = "\r\n$";

}  // namespace sigcalc
