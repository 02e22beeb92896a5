#pragma once
// The component being designed: its four header values and its property list.
// Nothing here knows of windows.

#include "ShortString.h"

#include <optional>
#include <span>
#include <vector>

namespace torwick {

using vcl::ShortString;

// One property, filled completely from the window's six property controls.
class TPropVals {
public:
    ShortString PropName;
    ShortString PropTypeName;
    ShortString ReadSpec;
    ShortString WriteSpec;
    ShortString DefaultValue;
    bool IsPublished = false;
};

struct PropertyEntry {
    ShortString Label;  // the name the entry was first added under; never changes
    TPropVals Values;
};

// Told of every change of a PropertyList, so that a view can follow it
// without keeping a copy of its own.
class PropertyListObserver {
public:
    virtual void EntryInserted(int position) = 0;
    virtual void EntryRemoved(int position) = 0;
    virtual void ListCleared() = 0;

protected:
    ~PropertyListObserver() = default;
};

// Sorted by label, labels unique under name comparison. A record handed to the
// list is moved into it; the one it replaces, or one that finds no entry, is gone
// when the call returns. Records are held in place so that passes over the list
// read memory in order.
class PropertyList {
public:
    // The index range of the platform's list box.
    static constexpr int Capacity = 32767;

    int Count() const { return static_cast<int>(entries_.size()); }
    const PropertyEntry& EntryAt(int position) const { return entries_.at(static_cast<std::size_t>(position)); }
    // The whole list in its order, for a pass that reads every entry.
    std::span<const PropertyEntry> Entries() const { return entries_; }
    std::optional<int> FindByName(const ShortString& name) const;

    // Throws vcl::EInvalidOperation "Unable to insert a line" when full; the
    // offered record is then discarded and the list is unchanged.
    int AddOrReplace(TPropVals values);
    void ReplaceIfPresent(TPropVals values);
    void RemoveAt(std::optional<int> position);
    void Clear();

    void SetObserver(PropertyListObserver* observer) { observer_ = observer; }

private:
    std::vector<PropertyEntry> entries_;
    PropertyListObserver* observer_ = nullptr;
};

// The four header values of a component.
struct ComponentHeader {
    ShortString ClassName;
    ShortString BaseClass = "TComponent";
    ShortString PalettePage = "Samples";
    ShortString Comment;
};

struct ComponentDefinition : ComponentHeader {
    PropertyList Properties;
};

}  // namespace torwick
