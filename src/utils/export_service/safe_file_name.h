#pragma once

#include <QString>

namespace ravelin {

// A file name built from outside text (a supplier's name, a tab's title, an order
// number) made safe to join to a folder: the characters no system allows in a name
// (\ / : * ? " < > | and control characters) become "_", trailing dots and blanks go
// (Windows drops them), a device name (CON, NUL, COM1, …) gets a leading "_", and the
// whole name, that "_" included, is held to 200 UTF-8 bytes, cut on a character
// boundary with its extension kept. The result is never empty, ".", ".." or a path, so
// it is also a safe segment of a storage object's path. A clean name, and so any name
// this gave, comes out unchanged.
QString safeFileName(const QString& name);

// Whether Windows keeps the name for a device, so that no file or folder can have it:
// CON, PRN, AUX, NUL, COM1–COM9 and LPT1–LPT9, in any case, with or without an extension.
bool isDeviceName(const QString& name);

// The path of the file `name` (made safe as above) in `folder`, joined with "/". Throws
// ravelin::Error when the path would still resolve outside the folder.
QString pathInFolder(const QString& folder, const QString& name);

} // namespace ravelin
