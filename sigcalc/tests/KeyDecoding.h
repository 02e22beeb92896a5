#pragma once
// The key decoder driven as the keyboard drives it, over bytes that come in pieces.

#include "KeyDecoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace sigcalc::testing_support {

// The keys of `bytes` delivered in pieces that end at `cuts` (ascending) and at the end.
// Each piece lies in a heap block of exactly its size, with nothing after it, so that a
// read past the bytes given is caught by the address sanitizer. Once all have come, what
// is still begun is taken as it stands.
inline std::vector<KeyCode> DecodeInPieces(
    std::string_view bytes, const std::vector<std::size_t>& cuts = {}, CharacterSet characterSet = CharacterSet::Utf8)
{
    KeyDecoder decoder(characterSet);
    std::vector<KeyCode> keys;
    // Every key takes at least one byte of its own: more keys than bytes is a decoder
    // that has stopped moving on.
    const auto runaway = [&] { return keys.size() > bytes.size(); };
    std::size_t begin = 0;
    const auto deliver = [&](std::size_t end) {
        const std::size_t size = end - begin;
        const auto block = std::make_unique<std::uint8_t[]>(size);
        std::memcpy(block.get(), bytes.data() + begin, size);
        std::span<const std::uint8_t> piece(block.get(), size);
        begin = end;
        while (!piece.empty() && !runaway()) {
            const KeyDecoder::Step step = decoder.Decode(piece);
            if (!step.key && step.taken != piece.size()) {
                ADD_FAILURE() << "no key, yet bytes left untaken";
                return;
            }
            piece = piece.subspan(step.taken);
            if (step.key) keys.push_back(*step.key);
        }
    };
    for (const std::size_t cut : cuts) deliver(cut);
    deliver(bytes.size());
    while (!runaway()) {
        const auto key = decoder.TakeAsItStands();
        if (!key) break;
        keys.push_back(*key);
    }
    EXPECT_FALSE(runaway()) << "more keys than bytes";
    EXPECT_FALSE(decoder.KeyBegun());
    return keys;
}

// Cut after every byte.
inline std::vector<std::size_t> EveryByteApart(std::size_t size)
{
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 1; cut < size; ++cut) cuts.push_back(cut);
    return cuts;
}

// Where to split bytes in two: everywhere in a short run; in a long one everywhere near
// its ends, where keys begin and end, and at a spread of places between.
inline std::vector<std::size_t> SplitPoints(std::size_t size)
{
    constexpr std::size_t EverywhereUpTo = 256;
    constexpr std::size_t NearTheEnds = 64;
    constexpr std::size_t Spread = 64;
    std::vector<std::size_t> splits;
    for (std::size_t split = 1; split < size; ++split)
        if (size <= EverywhereUpTo || split <= NearTheEnds || size - split <= NearTheEnds ||
            split % (size / Spread) == 0)
            splits.push_back(split);
    return splits;
}

// The same keys whole, split in two at each place, and byte by byte.
inline void ExpectSameKeysHoweverSplit(
    std::string_view bytes, const std::vector<KeyCode>& whole, CharacterSet characterSet = CharacterSet::Utf8)
{
    for (const std::size_t split : SplitPoints(bytes.size()))
        EXPECT_EQ(DecodeInPieces(bytes, {split}, characterSet), whole) << "split at " << split;
    EXPECT_EQ(DecodeInPieces(bytes, EveryByteApart(bytes.size()), characterSet), whole) << "byte by byte";
}

}  // namespace sigcalc::testing_support
