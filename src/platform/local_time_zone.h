#pragma once

namespace ravelin::platform {

// Without TZ set, the C library looks at the machine's zone file again at every
// local-time conversion (a file status call each time); naming that file in TZ lets it
// read the file once. Lists that work out thousands of local dates (review dates of
// supplier checks) then stay quick. The zone's rules, summer time included, are all in
// the file, so only a change of the machine's zone waits for the next start. Call it
// first thing in main, before any thread starts; a TZ already set is left alone.
void keepLocalTimeZoneLoaded();

} // namespace ravelin::platform
