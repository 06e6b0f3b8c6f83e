#pragma once

#include <memory>

namespace ravelin {
class AreaRegistry;
}

namespace ravelin::app {

// Every business area of the application, each added through its one entry, lowest first.
void registerAllAreas(AreaRegistry& registry);

// A registry holding every area.
std::shared_ptr<const AreaRegistry> applicationAreas();

} // namespace ravelin::app
