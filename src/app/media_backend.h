#pragma once

namespace ravelin::app {

// Chooses the toolkit's FFmpeg media backend unless the environment names one
// (QT_MEDIA_BACKEND). The GStreamer backend, the default on Linux, crashes when a
// media player is made on a system without GStreamer's base plugins; the FFmpeg one
// comes with the toolkit's multimedia package and decodes the program's sounds itself.
// Takes effect only before the first media object of the process is made.
void chooseMediaBackend();

} // namespace ravelin::app
