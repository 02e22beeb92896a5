#pragma once
// The unit writer: a component definition written out as its Object Pascal unit.

#include "ComponentDefinition.h"

#include <string>
#include <string_view>

namespace torwick {

// What follows the last "/", "\" or ":" of the path, up to its first ".".
std::string_view UnitNameOf(std::string_view path);

// Writes the component as an Object Pascal unit at path. A failing file step
// raises vcl::EInOutError; the file then keeps what reached it.
void WriteComponentUnit(const std::string& path, const ComponentHeader& header, const PropertyList& properties);
inline void WriteComponentUnit(const std::string& path, const ComponentDefinition& definition)
{
    WriteComponentUnit(path, definition, definition.Properties);
}

}  // namespace torwick
