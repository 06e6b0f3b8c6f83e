#pragma once

namespace ravelin {

class AreaRegistry;

// What the people area adds without its screens: its repositories, the lists a full
// data sync reloads, the references to employees and the shop hours' part of the store
// configuration.
void registerPeopleLogic(AreaRegistry& registry);

} // namespace ravelin
