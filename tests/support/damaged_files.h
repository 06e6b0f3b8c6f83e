#pragma once

#include <QString>

namespace ravelin::test {

// Overwrites one page of an SQLite file (numbered from 1, 4096 bytes) with bytes no
// page holds, as a failing disk or an interrupted copy leaves it. Page 1 carries the
// file's header; a later page is one SQLite reads only when it gets there.
void damagePage(const QString& path, int page);

// The number of 4096-byte pages of the file.
int pageCount(const QString& path);

} // namespace ravelin::test
