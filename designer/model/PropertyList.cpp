#include "ComponentDefinition.h"
#include "Exceptions.h"
#include "Names.h"

#include <algorithm>

namespace torwick {

// Labels are unique and sorted by the same folding that decides equality, so a
// binary search finds exactly the entry a scan from the front would.
std::optional<int> PropertyList::FindByName(const ShortString& name) const
{
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), name.View(),
        [](const PropertyEntry& entry, std::string_view key) { return vcl::CompareNames(entry.Label, key) < 0; });
    if (found == entries_.end() || !vcl::SameName(found->Label, name)) return std::nullopt;
    return static_cast<int>(found - entries_.begin());
}

int PropertyList::AddOrReplace(TPropVals values)
{
    if (const auto found = FindByName(values.PropName)) {
        // Only the record changes: with the label "Color", adding "COLOR" keeps label and
        // position, and the observer is not called.
        entries_[static_cast<std::size_t>(*found)].Values = std::move(values);
        return *found;
    }
    // Checked after the lookup, so a full list still takes a replacement.
    if (Count() >= Capacity) throw vcl::EInvalidOperation("Unable to insert a line");
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), values.PropName.View(),
        [](std::string_view name, const PropertyEntry& entry) { return vcl::CompareNames(name, entry.Label) < 0; });
    // Copied before values is moved into the entry.
    ShortString label = values.PropName;
    const auto inserted = entries_.insert(place, PropertyEntry{label, std::move(values)});
    const int position = static_cast<int>(inserted - entries_.begin());
    if (observer_) observer_->EntryInserted(position);
    return position;
}

void PropertyList::ReplaceIfPresent(TPropVals values)
{
    if (const auto found = FindByName(values.PropName))
        entries_[static_cast<std::size_t>(*found)].Values = std::move(values);
}

void PropertyList::RemoveAt(std::optional<int> position)
{
    // No position, or one outside the list, changes nothing and notifies nobody.
    if (!position || *position < 0 || *position >= Count()) return;
    entries_.erase(entries_.begin() + *position);
    if (observer_) observer_->EntryRemoved(*position);
}

void PropertyList::Clear()
{
    entries_.clear();
    if (observer_) observer_->ListCleared();
}

}  // namespace torwick
