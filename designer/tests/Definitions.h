#pragma once
// Definitions made from the rows of a test's table.

#include "ComponentDefinition.h"

#include <string_view>
#include <vector>

namespace torwick::testing {

inline TPropVals Property(std::string_view name, std::string_view type, std::string_view read, std::string_view write,
    std::string_view defaultValue, bool published)
{
    TPropVals values;
    values.PropName = name;
    values.PropTypeName = type;
    values.ReadSpec = read;
    values.WriteSpec = write;
    values.DefaultValue = defaultValue;
    values.IsPublished = published;
    return values;
}

// Each property is added as the Add button adds it: one whose name is there already takes its place.
inline ComponentDefinition DefinitionOf(std::string_view className, std::string_view baseClass,
    std::string_view palettePage, std::string_view comment, const std::vector<TPropVals>& properties)
{
    ComponentDefinition definition;
    definition.ClassName = className;
    definition.BaseClass = baseClass;
    definition.PalettePage = palettePage;
    definition.Comment = comment;
    for (const TPropVals& values : properties) definition.Properties.AddOrReplace(values);
    return definition;
}

}  // namespace torwick::testing
