#pragma once

#include <QString>
#include <QStringList>

namespace ravelin::platform {

// Paths are texts of segments joined by "/": a collection path has an odd number of
// segments ("stores/s1/suppliers"), a document path an even number
// ("stores/s1/suppliers/abc"). Each check throws ravelin::Error with the reason when
// the path is empty, has an empty segment, has the wrong number of segments, uses
// a reserved segment ("." , "..", or one shaped "__x__") or is over 1,500 bytes.
namespace DocumentPath {

inline constexpr qsizetype kMaxPathBytes = 1500;

void requireDocument(const QString& path);
void requireCollection(const QString& path);

QString join(const QString& parent, const QString& child);
// The collection that holds a document, and its id.
QString parentOf(const QString& documentPath);
QString idOf(const QString& documentPath);

} // namespace DocumentPath

} // namespace ravelin::platform
