#pragma once
// The bridge between the property list and the list box that shows it: the
// box reads its labels from the list itself and hears of every change, so
// that it keeps no copy of its own.

#include "ComponentDefinition.h"
#include "StdCtrls.h"

class PropertyListView final : private vcl::TListSource, private torwick::PropertyListObserver {
public:
    PropertyListView(torwick::PropertyList& list, vcl::TListBox& box);
    ~PropertyListView();
    PropertyListView(const PropertyListView&) = delete;
    PropertyListView& operator=(const PropertyListView&) = delete;

private:
    int Count() const override;
    vcl::ShortString LabelAt(int position) const override;
    void EntryInserted(int position) override;
    void EntryRemoved(int position) override;
    void ListCleared() override;

    torwick::PropertyList& list_;
    vcl::TListBox& box_;
};
