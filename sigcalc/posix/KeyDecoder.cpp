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
    for (const NamedKey& key : table)
        if (key.name == name) return key.code;
    return UnmappedKey;
}

// With Alt the BIOS reports the key's scan code and no character.
KeyCode WithAlt(KeyCode key) { return static_cast<KeyCode>(key & 0xFF00); }

bool IsParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsContinuationByte(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that cannot lead.
std::uint8_t ContinuationsAfter(std::uint8_t lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

bool IsIntroducer(std::uint8_t byte) { return byte == '[' || byte == 'O'; }

// Past this many bytes between introducer and final byte a sequence is longer than any key.
constexpr std::size_t MostBetweenOfAKey = LongestMappedSequence - 3;

// A first parameter past this can name no key; its digits are no longer added up.
constexpr std::uint16_t LargestParameterRead = 999;

}  // namespace

KeyDecoder::Step KeyDecoder::Decode(std::span<const std::uint8_t> piece)
{
    std::size_t taken = 0;
    while (taken < piece.size()) {
        const ByteOutcome outcome = Next(piece[taken]);
        if (outcome.taken) ++taken;
        if (outcome.key) return {taken, outcome.key};
    }
    return {taken, std::nullopt};
}

std::optional<KeyCode> KeyDecoder::TakeAsItStands()
{
    switch (stage_) {
    case Stage::Idle:
        return std::nullopt;
    case Stage::Escape:
        stage_ = Stage::Idle;
        return EscapeKey;
    case Stage::EscapeTwice:
        stage_ = Stage::Escape;
        return EscapeKey;
    case Stage::Introducer:
        // ESC [ or ESC O alone is Alt with "[" or "O".
        stage_ = Stage::Idle;
        return WithAlt(AsciiKeyCode(introducer_));
    case Stage::Character:
    case Stage::ConsoleIntroducer:
    case Stage::Parameters:
    case Stage::Intermediates:
        break;
    }
    stage_ = Stage::Idle;
    return UnmappedKey;
}

KeyDecoder::ByteOutcome KeyDecoder::Next(std::uint8_t byte)
{
    switch (stage_) {
    case Stage::Idle:
        if (IsSingleByteKey(byte)) return {true, AsciiKeyCode(byte)};
        if (byte == EscapeByte) {
            stage_ = Stage::Escape;
            return {true, std::nullopt};
        }
        return BeginCharacter(byte);
    case Stage::Escape:
        if (IsIntroducer(byte)) return BeginSequence(byte);
        if (byte == EscapeByte) {
            stage_ = Stage::EscapeTwice;
            return {true, std::nullopt};
        }
        // Alt with an ASCII key or a character beyond ASCII.
        if (byte < 0x80) return End(true, WithAlt(AsciiKeyCode(byte)));
        return BeginCharacter(byte);
    case Stage::EscapeTwice:
        // Alt with a cursor or function key; any other ESC ESC is Escape pressed twice.
        if (IsIntroducer(byte)) return BeginSequence(byte);
        stage_ = Stage::Escape;
        return {false, EscapeKey};
    case Stage::Character:
        // A byte that cannot continue the character cuts it short and starts the next key.
        if (!IsContinuationByte(byte)) return End(false, UnmappedKey);
        if (--continuationsLeft_ == 0) return End(true, UnmappedKey);
        return {true, std::nullopt};
    case Stage::ConsoleIntroducer:
        if (!IsFinalByte(byte)) return End(false, UnmappedKey);
        return End(true, Lookup(ConsoleFunctionKeys, byte));
    case Stage::Introducer:
        if (introducer_ == '[' && byte == '[') {
            stage_ = Stage::ConsoleIntroducer;
            return {true, std::nullopt};
        }
        return SequenceByte(byte);
    case Stage::Parameters:
    case Stage::Intermediates:
        return SequenceByte(byte);
    }
    return End(false, UnmappedKey);
}

// A character beyond ASCII is one key; so is a byte that cannot start one, and in a
// single-byte set every byte, continuation bytes being none of its business.
KeyDecoder::ByteOutcome KeyDecoder::BeginCharacter(std::uint8_t lead)
{
    continuationsLeft_ = characterSet_ == CharacterSet::Utf8 ? ContinuationsAfter(lead) : 0;
    if (continuationsLeft_ == 0) return End(true, UnmappedKey);
    stage_ = Stage::Character;
    return {true, std::nullopt};
}

KeyDecoder::ByteOutcome KeyDecoder::BeginSequence(std::uint8_t introducer)
{
    stage_ = Stage::Introducer;
    introducer_ = introducer;
    between_ = 0;
    firstParameter_ = 0;
    firstParameterEnded_ = false;
    return {true, std::nullopt};
}

// Parameter bytes, then intermediate bytes, then one final byte. A byte out of place ends
// the sequence before it.
KeyDecoder::ByteOutcome KeyDecoder::SequenceByte(std::uint8_t byte)
{
    if (IsParameterByte(byte) && stage_ != Stage::Intermediates) {
        TakeBetween(byte, Stage::Parameters);
        return {true, std::nullopt};
    }
    if (IsIntermediateByte(byte)) {
        TakeBetween(byte, Stage::Intermediates);
        return {true, std::nullopt};
    }
    if (IsFinalByte(byte)) return End(true, SequenceKey(byte));
    if (stage_ == Stage::Introducer) return End(false, WithAlt(AsciiKeyCode(introducer_)));
    return End(false, UnmappedKey);
}

KeyDecoder::ByteOutcome KeyDecoder::End(bool taken, KeyCode key)
{
    stage_ = Stage::Idle;
    return {taken, key};
}

void KeyDecoder::TakeBetween(std::uint8_t byte, Stage stage)
{
    stage_ = stage;
    if (between_ <= MostBetweenOfAKey) ++between_;
    if (firstParameterEnded_) return;
    if (byte < '0' || byte > '9' || firstParameter_ > LargestParameterRead) {
        firstParameterEnded_ = true;
        return;
    }
    firstParameter_ = static_cast<std::uint16_t>(firstParameter_ * 10 + (byte - '0'));
}

KeyCode KeyDecoder::SequenceKey(std::uint8_t final) const
{
    if (between_ > MostBetweenOfAKey) return UnmappedKey;
    if (final == '~') return Lookup(TildeKeys, firstParameter_);
    // The keypad sends its keys as ESC O and the final byte alone; with anything between,
    // the final byte names no keypad key.
    if (introducer_ == 'O' && between_ == 0) {
        if (const KeyCode keypad = Lookup(KeypadKeys, final); keypad != UnmappedKey) return keypad;
    }
    // Modifiers (ESC [ 1 ; 5 A) are dropped: Ctrl+Up counts as Up.
    return Lookup(LetterKeys, final);
}

}  // namespace sigcalc
