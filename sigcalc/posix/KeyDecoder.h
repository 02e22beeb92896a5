#pragma once
// The bytes a terminal sends for one key press, turned into the PC key code of that key.

#include "CharacterSet.h"
#include "DosBios.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sigcalc {

// A key the PC keyboard has no code for (a character beyond ASCII, an unknown sequence).
inline constexpr KeyCode UnmappedKey = 0x0000;

// PC key codes of the ASCII bytes a terminal sends, US layout: Ctrl+letter carries the
// letter's scan code, DEL is what the Backspace key sends.
inline constexpr std::array<KeyCode, 128> AsciiKeys = {
    0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,  // 0x00
    0x0E08, 0x0F09, 0x1C0A, 0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F,  // 0x08
    0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117,  // 0x10
    0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,  // 0x18
    0x3920, 0x0221, 0x2822, 0x0423, 0x0524, 0x0625, 0x0826, 0x2827,  // 0x20
    0x0A28, 0x0B29, 0x092A, 0x0D2B, 0x332C, 0x0C2D, 0x342E, 0x352F,  // 0x28
    0x0B30, 0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837,  // 0x30
    0x0938, 0x0A39, 0x273A, 0x273B, 0x333C, 0x0D3D, 0x343E, 0x353F,  // 0x38
    0x0340, 0x1E41, 0x3042, 0x2E43, 0x2044, 0x1245, 0x2146, 0x2247,  // 0x40
    0x2348, 0x1749, 0x244A, 0x254B, 0x264C, 0x324D, 0x314E, 0x184F,  // 0x48
    0x1950, 0x1051, 0x1352, 0x1F53, 0x1454, 0x1655, 0x2F56, 0x1157,  // 0x50
    0x2D58, 0x1559, 0x2C5A, 0x1A5B, 0x2B5C, 0x1B5D, 0x075E, 0x0C5F,  // 0x58
    0x2960, 0x1E61, 0x3062, 0x2E63, 0x2064, 0x1265, 0x2166, 0x2267,  // 0x60
    0x2368, 0x1769, 0x246A, 0x256B, 0x266C, 0x326D, 0x316E, 0x186F,  // 0x68
    0x1970, 0x1071, 0x1372, 0x1F73, 0x1474, 0x1675, 0x2F76, 0x1177,  // 0x70
    0x2D78, 0x1579, 0x2C7A, 0x1A7B, 0x2B7C, 0x1B7D, 0x297E, 0x0E08,  // 0x78
};

// A byte that is a whole key by itself: ASCII other than Escape.
inline bool IsSingleByteKey(std::uint8_t byte) { return byte < 0x80 && byte != 0x1B; }

inline KeyCode AsciiKeyCode(std::uint8_t byte) { return AsciiKeys[byte & 0x7F]; }

// The longest escape sequence, from its Escape to its final byte, that can be a key; any
// longer one is an unmapped key, however it would read otherwise.
inline constexpr std::size_t LongestMappedSequence = 31;

// Turns the bytes a terminal sends for one key press into its PC key code. A key is one
// ASCII byte, one character beyond ASCII (in UTF-8 or of one byte, as the character set
// says), one escape sequence (CSI or SS3, with or without parameters), or Escape followed
// by one of these (Alt plus that key).
//
// The bytes may come in pieces of any size, split anywhere: a key begun in one piece goes
// on in the next, and the keys are the same however the bytes were split. Between pieces
// the decoder keeps only what decides the rest of the key (where a sequence stands, what
// its first parameter is, how long it has grown), never the bytes themselves, so a
// sequence of any length is one key in a state of a few bytes.
class KeyDecoder {
public:
    explicit KeyDecoder(CharacterSet characterSet = CharacterSet::Utf8) : characterSet_(characterSet) {}

    struct Step {
        std::size_t taken;           // bytes of the piece this step took
        std::optional<KeyCode> key;  // the key they end, if any
    };

    // Reads on from `piece`, the bytes that follow those given before, up to the end of the
    // next key. A byte that cannot go on with the key begun ends it untaken and starts the
    // next one. Without a key, every byte of the piece has been taken and the key begun
    // waits for more.
    Step Decode(std::span<const std::uint8_t> piece);

    bool KeyBegun() const { return stage_ != Stage::Idle; }

    // No more bytes come for the key begun: it is taken as its bytes stand (a lone Escape,
    // a cut sequence as one key). Escape pressed twice leaves the second one begun.
    // Nothing while no key is begun.
    std::optional<KeyCode> TakeAsItStands();

private:
    enum class Stage : std::uint8_t {
        Idle,
        Escape,             // ESC
        EscapeTwice,        // ESC ESC: Alt with a sequence to come, or Escape twice
        Character,          // a UTF-8 lead, waiting for continuation bytes
        Introducer,         // ESC [ or ESC O
        ConsoleIntroducer,  // ESC [ [
        Parameters,         // parameter bytes after the introducer
        Intermediates,      // intermediate bytes, after any parameter bytes
    };
    struct ByteOutcome {
        bool taken;
        std::optional<KeyCode> key;
    };

    ByteOutcome Next(std::uint8_t byte);
    ByteOutcome BeginCharacter(std::uint8_t lead);
    ByteOutcome BeginSequence(std::uint8_t introducer);
    ByteOutcome SequenceByte(std::uint8_t byte);
    ByteOutcome End(bool taken, KeyCode key);
    void TakeBetween(std::uint8_t byte, Stage stage);
    KeyCode SequenceKey(std::uint8_t final) const;

    CharacterSet characterSet_;
    Stage stage_ = Stage::Idle;
    std::uint8_t introducer_ = 0;
    std::uint8_t continuationsLeft_ = 0;
    // Parameter and intermediate bytes seen, counted up to the most that can make a key.
    std::uint8_t between_ = 0;
    // The number the parameter bytes begin with, read up to its first non-digit.
    std::uint16_t firstParameter_ = 0;
    bool firstParameterEnded_ = false;
};

}  // namespace sigcalc
