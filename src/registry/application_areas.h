#pragma once

#include <memory>

namespace ravelin {

class AreaRegistry;

// Every business area of the application, each added through its one entry, lowest first.
// The list is made from src/areas.cmake when the build is configured.
void registerAllAreas(AreaRegistry& registry);

// A registry holding every area.
std::shared_ptr<const AreaRegistry> applicationAreas();

// Every area's logic alone, lowest first: what the areas register without their screens
// (no routes of areas whose screens declare them). Apart from the above, so a program
// that calls only these links no screens.
void registerAllAreaLogic(AreaRegistry& registry);

// A registry holding every area's logic.
std::shared_ptr<const AreaRegistry> applicationLogic();

} // namespace ravelin
