#pragma once

#include <QString>

namespace ravelin::platform {

// A damaged file is kept, renamed, rather than deleted, so that what it still holds
// can be recovered by hand: "<file>.corrupt-<yyyyMMddTHHmmss>", with "-2", "-3", …
// after the stamp when that name is taken.
QString setAsideName(const QString& path);

// Renames a damaged SQLite database aside under that name, with its "-wal" and
// "-shm" journals beside it under the same new name, so that SQLite still pairs them
// when the renamed file is opened. Gives the new path of the database; throws Error
// naming the file that could not be moved.
QString setAsideDatabase(const QString& path);

} // namespace ravelin::platform
