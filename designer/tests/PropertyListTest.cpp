/*
 * Exercises a list of property records that stays sorted by name without regard to ASCII letter
 * case and holds one entry per name. Each test builds its own list through AddOrReplace, then
 * checks the returned positions and reads labels and records back by index. Lookup, replacement,
 * removal and the capacity limit are tested against that same order, so a change in how names
 * compare shows up in several tests at once. An observer records which of these calls reach an
 * attached view.
 */
#include "ComponentDefinition.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace torwick;

namespace {

TPropVals Property(std::string_view name, std::string_view type = "Integer")
{
    TPropVals values;
    values.PropName = name;
    values.PropTypeName = type;
    return values;
}

std::vector<std::string> Labels(const PropertyList& list)
{
    std::vector<std::string> labels;
    for (int i = 0; i < list.Count(); ++i) labels.push_back(list.EntryAt(i).Label.Str());
    return labels;
}

// Insertions, removals and clears go into one vector, so a test can compare their order across
// kinds as well as their positions.
struct RecordingObserver : PropertyListObserver {
    std::vector<std::string> events;
    void EntryInserted(int position) override { events.push_back("+" + std::to_string(position)); }
    void EntryRemoved(int position) override { events.push_back("-" + std::to_string(position)); }
    void ListCleared() override { events.push_back("clear"); }
};

}  // namespace

TEST(PropertyList, KeepsLabelsInFoldedByteOrder)
{
    struct Case {
        std::vector<std::string> added;
        std::vector<int> positions;  // where each add put its entry
        std::vector<std::string> listed;
    };
    // Letters fold to upper case, which puts '_' (0x5F) after them: B goes to 0, _A to 1, a and 9
    // each to 0, and Z to 3, just before _A. In the last row Zeta finds zeta at 1 and replaces it,
    // so the list does not grow and the first spelling stays as the label.
    const Case cases[] = {
        {{"Width", "classes", "Color"}, {0, 0, 1}, {"classes", "Color", "Width"}},
        {{"B", "_A", "a", "9", "Z"}, {0, 1, 0, 0, 3}, {"9", "a", "B", "Z", "_A"}},
        {{"Value_1", "Value1", "ValueA"}, {0, 0, 1}, {"Value1", "ValueA", "Value_1"}},
        {{"ab", "A", "abc"}, {0, 0, 2}, {"A", "ab", "abc"}},
        {{"zeta", "Alpha", "Zeta", "mid"}, {0, 0, 1, 1}, {"Alpha", "mid", "zeta"}},
    };
    for (const Case& c : cases) {
        PropertyList list;
        std::vector<int> positions;
        for (const std::string& name : c.added) positions.push_back(list.AddOrReplace(Property(name)));
        EXPECT_EQ(positions, c.positions) << c.listed.front();
        EXPECT_EQ(Labels(list), c.listed);
    }
}

TEST(PropertyList, FindsNamesFoldingOnlyAsciiLetters)
{
    PropertyList list;
    list.AddOrReplace(Property("Value1"));
    list.AddOrReplace(Property("\xC4pfel"));
    EXPECT_EQ(list.FindByName("VALUE1"), 0);
    EXPECT_EQ(list.FindByName("value1"), 0);
    EXPECT_EQ(list.FindByName("Value_1"), std::nullopt);
    EXPECT_EQ(list.FindByName("Value1 "), std::nullopt);
    // Position 1 shows that bytes compare as unsigned: 0xC4 sorts after 'V', where a signed
    // comparison would put it first.
    EXPECT_EQ(list.FindByName("\xC4PFEL"), 1);
    // 0xE4 is the Latin-1 lower case of 0xC4, but bytes outside ASCII are not folded, so the two
    // names differ.
    EXPECT_EQ(list.FindByName("\xE4pfel"), std::nullopt);
    EXPECT_EQ(PropertyList().FindByName("Value1"), std::nullopt);
}

TEST(PropertyList, ReplacementKeepsLabelAndPosition)
{
    PropertyList list;
    list.AddOrReplace(Property("Width"));
    list.AddOrReplace(Property("Color", "TColor"));
    EXPECT_EQ(list.AddOrReplace(Property("color", "Integer")), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.EntryAt(0).Label, "Color");
    // The label keeps the spelling of the first add, while the record takes the newest one.
    EXPECT_EQ(list.EntryAt(0).Values.PropName, "color");
    EXPECT_EQ(list.EntryAt(0).Values.PropTypeName, "Integer");

    list.ReplaceIfPresent(Property("COLOR", "TShape"));
    EXPECT_EQ(list.EntryAt(0).Label, "Color");
    EXPECT_EQ(list.EntryAt(0).Values.PropName, "COLOR");
    EXPECT_EQ(list.EntryAt(0).Values.PropTypeName, "TShape");

    // An absent name is not inserted.
    list.ReplaceIfPresent(Property("Height"));
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"Color", "Width"}));
    PropertyList empty;
    empty.ReplaceIfPresent(Property("Height"));
    EXPECT_EQ(empty.Count(), 0);
}

// A name is a short text: past its 255th byte nothing counts, as when it was stored.
TEST(PropertyList, LongNamesAreCutTo255AndStillFound)
{
    const std::string stored(255, 'n');
    const std::string name300(300, 'n');
    PropertyList list;
    list.AddOrReplace(Property(name300, "Integer"));
    EXPECT_EQ(list.EntryAt(0).Label.Length(), 255u);
    EXPECT_EQ(list.EntryAt(0).Values.PropName.Length(), 255u);
    ASSERT_EQ(Labels(list), std::vector<std::string>{stored});
    // The searched name is cut too: its first 255 bytes match and the 45 y's drop away.
    EXPECT_EQ(list.FindByName(stored + std::string(45, 'y')), 0);
    EXPECT_EQ(list.FindByName(std::string(254, 'N')), std::nullopt);
    EXPECT_EQ(list.AddOrReplace(Property(name300, "Boolean")), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.EntryAt(0).Values.PropTypeName, "Boolean");
}

TEST(PropertyList, RemoveAndClear)
{
    PropertyList list;
    RecordingObserver observer;
    list.SetObserver(&observer);
    for (const char* name : {"C", "A", "B"}) list.AddOrReplace(Property(name));
    list.AddOrReplace(Property("b"));  // a replacement shows the view nothing new
    // No position, one equal to the count and a negative one are ignored, and the observer hears
    // nothing.
    list.RemoveAt(std::nullopt);
    list.RemoveAt(3);
    list.RemoveAt(-1);
    list.RemoveAt(1);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"A", "C"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The "-1" event comes from RemoveAt(1), which took out B. Clearing the two remaining entries
    // gives a single event, not one removal each.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"+0", "+0", "+1", "-1", "clear"}));
}

TEST(PropertyList, RefusesAnEntryPastItsCapacity)
{
    PropertyList list;
    char name[8];
    // Zero padding makes byte order match counting order, so P00007 stands at position 7 for the
    // replacement below.
    for (int i = 0; i < PropertyList::Capacity; ++i) {
        std::snprintf(name, sizeof name, "P%05d", i);
        list.AddOrReplace(Property(name));
    }
    try {
        list.AddOrReplace(Property("Q"));
        FAIL() << "a full list took a new entry";
    } catch (const vcl::EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), "Unable to insert a line");
    }
    EXPECT_EQ(list.Count(), PropertyList::Capacity);
    EXPECT_EQ(list.FindByName("Q"), std::nullopt);
    // A full list still replaces the record of an entry it holds.
    EXPECT_EQ(list.AddOrReplace(Property("p00007", "Boolean")), 7);
    EXPECT_EQ(list.EntryAt(7).Values.PropTypeName, "Boolean");
}
