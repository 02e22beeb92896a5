/*
 * Attaches itself to the list as observer and to the box as source for just its own lifetime, so
 * both must outlive it. Positions pass through unchanged: box rows and list entries share one
 * numbering.
 */
#include "PropertyListView.h"

PropertyListView::PropertyListView(torwick::PropertyList& list, vcl::TListBox& box) : list_(list), box_(box)
{
    list_.SetObserver(this);
    box_.SetSource(this);
}

PropertyListView::~PropertyListView()
{
    box_.SetSource(nullptr);
    list_.SetObserver(nullptr);
}

int PropertyListView::Count() const { return list_.Count(); }

vcl::ShortString PropertyListView::LabelAt(int position) const { return list_.EntryAt(position).Label; }

void PropertyListView::EntryInserted(int position) { box_.ItemInserted(position); }

void PropertyListView::EntryRemoved(int position) { box_.ItemRemoved(position); }

void PropertyListView::ListCleared() { box_.ItemsReset(); }
