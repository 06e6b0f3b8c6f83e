/*
 * Sets the media backend variable only when it is unset; an empty value counts as set.
 */
#include "app/media_backend.h"

#include <QByteArray>
#include <QtGlobal>

namespace ravelin::app {

void chooseMediaBackend()
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
}

} // namespace ravelin::app
