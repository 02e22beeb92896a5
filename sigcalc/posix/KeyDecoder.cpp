#include "KeyDecoder.h"

namespace sigcalc {
namespace {

constexpr std::uint8_t EscapeByte = 0x1B;
constexpr KeyCode EscapeKey = 0x011B;

struct NamedKey {
    int name;  // final byte, or first parameter of a "~" sequence
    KeyCode code;
};

// Sequences ending in a letter: cursor keys, F1 to F4, the keypad in application mode
// (ESC O p ... ESC O y are its digits).
constexpr NamedKey LetterKeys[] = {
    {'A', 0x4800}, {'B', 0x5000}, {'C', 0x4D00}, {'D', 0x4B00},  // Up Down Right Left
    {'E', 0x4C00}, {'F', 0x4F00}, {'H', 0x4700}, {'Z', 0x0F00},  // keypad 5, End, Home, Shift+Tab
    {'P', 0x3B00}, {'Q', 0x3C00}, {'R', 0x3D00}, {'S', 0x3E00},  // F1 to F4
};
constexpr NamedKey KeypadKeys[] = {
    {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133}, {'t', 0x4B34}, {'u', 0x4C35}, {'v', 0x4D36},
    {'w', 0x4737}, {'x', 0x4838}, {'y', 0x4939}, {'j', 0x372A}, {'k', 0x4E2B}, {'m', 0x4A2D}, {'n', 0x532E},
    {'o', 0xE02F}, {'M', 0xE00D},  // keypad Enter
};
// ESC [ n ~, by n.
constexpr NamedKey TildeKeys[] = {
    {1, 0x4700}, {2, 0x5200}, {3, 0x5300}, {4, 0x4F00}, {5, 0x4900}, {6, 0x5100}, {7, 0x4700},
    {8, 0x4F00},                                                           // Home Insert Delete End PgUp PgDn Home End
    {11, 0x3B00}, {12, 0x3C00}, {13, 0x3D00}, {14, 0x3E00}, {15, 0x3F00},  // F1 to F5
    {17, 0x4000}, {18, 0x4100}, {19, 0x4200}, {20, 0x4300}, {21, 0x4400},  // F6 to F10
    {23, 0x8500}, {24, 0x8600},                                            // F11 F12
};
// The Linux console's ESC [ [ A ... ESC [ [ E.
constexpr NamedKey ConsoleFunctionKeys[] = {
    {'A', 0x3B00},
    {'B', 0x3C00},
    {'C', 0x3D00},
    {'D', 0x3E00},
    {'E', 0x3F00},
};

template <std::size_t Count> KeyCode Lookup(const NamedKey (&table)[Count], int name)
{
    for (const NamedKey& key : table) {
        if (key.name == name) {
            return key.code;
        }
    }
    return UnmappedKey;
}

// With Alt the BIOS reports the key's scan code and no character.
KeyCode WithAlt(KeyCode key) { return static_cast<KeyCode>(key & 0xFF00); }

bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsContinuationByte(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

int FirstParameter(std::span<const std::uint8_t> parameters)
{
    int value = 0;
    for (const std::uint8_t byte : parameters) {
        if (byte < '0' || byte > '9' || value > 999) {
            break;
        }
        value = value * 10 + (byte - '0');
    }
    return value;
}

// `between` holds the parameter and intermediate bytes, in this order.
KeyCode SequenceKey(std::uint8_t introducer, std::span<const std::uint8_t> between, std::uint8_t final)
{
    if (final == '~') {
        return Lookup(TildeKeys, FirstParameter(between));
    }
    // The keypad sends its keys as ESC O and the final byte alone; with anything between,
    // the final byte names no keypad key.
    if (introducer == 'O' && between.empty()) {
        if (const KeyCode keypad = Lookup(KeypadKeys, final); keypad != UnmappedKey) {
            return keypad;
        }
    }
    // Modifiers (ESC [ 1 ; 5 A) are dropped: Ctrl+Up counts as Up.
    return Lookup(LetterKeys, final);
}

std::optional<DecodedKey> NeedMore(bool moreMayFollow, DecodedKey asItStands)
{
    if (moreMayFollow) {
        return std::nullopt;
    }
    return asItStands;
}

// A character beyond ASCII is one key. A byte that cannot start one, or a character cut
// short by a byte that cannot continue it, is one key too; the cutting byte starts the next.
std::optional<DecodedKey> DecodeUtf8(std::span<const std::uint8_t> pending, bool moreMayFollow)
{
    const std::uint8_t lead = pending[0];
    std::size_t expected = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
    }
    std::size_t length = 1;
    while (length < expected && length < pending.size() && IsContinuationByte(pending[length])) {
        ++length;
    }
    if (length < expected && length == pending.size()) {
        return NeedMore(moreMayFollow, {UnmappedKey, length});
    }
    return DecodedKey{UnmappedKey, length};
}

// ESC [ or ESC O, parameter bytes, intermediate bytes, one final byte. A byte out of
// place ends the sequence before it; ESC [ or ESC O alone is Alt with "[" or "O".
std::optional<DecodedKey> DecodeSequence(std::span<const std::uint8_t> pending, bool moreMayFollow)
{
    const std::uint8_t introducer = pending[1];
    const DecodedKey altIntroducer{WithAlt(AsciiKeyCode(introducer)), 2};
    if (introducer == '[' && pending.size() > 2 && pending[2] == '[') {
        if (pending.size() == 3) {
            return NeedMore(moreMayFollow, {UnmappedKey, 3});
        }
        if (!IsFinalByte(pending[3])) {
            return DecodedKey{UnmappedKey, 3};
        }
        return DecodedKey{Lookup(ConsoleFunctionKeys, pending[3]), 4};
    }
    std::size_t end = 2;
    while (end < pending.size() && IsParameterByte(pending[end])) {
        ++end;
    }
    while (end < pending.size() && IsIntermediateByte(pending[end])) {
        ++end;
    }
    const DecodedKey cutShort = end == 2 ? altIntroducer : DecodedKey{UnmappedKey, end};
    if (end == pending.size()) {
        return NeedMore(moreMayFollow, cutShort);
    }
    if (!IsFinalByte(pending[end])) {
        return cutShort;
    }
    const std::size_t length = end + 1;
    // Leaves room for an Alt Escape in front.
    if (length >= LongestKeyNeeded) {
        return DecodedKey{UnmappedKey, length};
    }
    return DecodedKey{SequenceKey(introducer, pending.subspan(2, end - 2), pending[end]), length};
}

bool StartsSequence(std::span<const std::uint8_t> pending)
{
    return pending.size() >= 2 && pending[0] == EscapeByte && (pending[1] == '[' || pending[1] == 'O');
}

std::optional<DecodedKey> DecodeEscape(std::span<const std::uint8_t> pending, bool moreMayFollow)
{
    const DecodedKey loneEscape{EscapeKey, 1};
    if (pending.size() == 1) {
        return NeedMore(moreMayFollow, loneEscape);
    }
    if (StartsSequence(pending)) {
        return DecodeSequence(pending, moreMayFollow);
    }
    const auto rest = pending.subspan(1);
    if (rest[0] == EscapeByte) {
        // Alt with a cursor or function key; any other ESC ESC is Escape pressed twice.
        if (rest.size() == 1) {
            return NeedMore(moreMayFollow, loneEscape);
        }
        if (!StartsSequence(rest)) {
            return loneEscape;
        }
        const auto sequence = DecodeSequence(rest, moreMayFollow);
        if (!sequence) {
            return std::nullopt;
        }
        return DecodedKey{sequence->code, sequence->length + 1};
    }
    // Alt with an ASCII key or a character beyond ASCII.
    if (rest[0] < 0x80) {
        return DecodedKey{WithAlt(AsciiKeyCode(rest[0])), 2};
    }
    const auto character = DecodeUtf8(rest, moreMayFollow);
    if (!character) {
        return std::nullopt;
    }
    return DecodedKey{UnmappedKey, character->length + 1};
}

}  // namespace

std::optional<DecodedKey> DecodeKey(std::span<const std::uint8_t> pending, bool moreMayFollow)
{
    if (pending.empty()) {
        return std::nullopt;
    }
    const std::uint8_t first = pending[0];
    if (IsSingleByteKey(first)) {
        return DecodedKey{AsciiKeyCode(first), 1};
    }
    if (first >= 0x80) {
        return DecodeUtf8(pending, moreMayFollow);
    }
    return DecodeEscape(pending, moreMayFollow);
}

}  // namespace sigcalc
