#pragma once

#include <QString>

namespace ravelin::platform {

// Folders and files that only this account may read: what the application keeps on
// the machine (stores, boxes, crash log, preferences) holds the shop's records and its
// staff's names. Each call also tightens what an earlier version left readable by
// others. Each throws Error, naming the path, when it cannot.

// Creates the folder and any missing parents; the folder itself becomes 0700.
void makePrivateFolder(const QString& folder);

// Creates the file empty when it is absent (and its folder, as it is); the file
// becomes 0600.
void makePrivateFile(const QString& path);

// The same for an SQLite database and the "-wal" and "-shm" journals it already has;
// journals SQLite creates later take the database's permissions.
void makePrivateDatabase(const QString& path);

} // namespace ravelin::platform
