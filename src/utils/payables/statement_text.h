#pragma once

#include <QChar>
#include <QStringView>

namespace ravelin {

// Whether the character is white space as statement texts are trimmed of it: Unicode
// white space (the no-break space among it) and the byte-order mark, which a file
// saved by a spreadsheet puts before its first header.
inline bool isStatementBlank(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// The text without such characters at either end.
inline QStringView trimmedStatementText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isStatementBlank(text[begin]))
        ++begin;
    while (end > begin && isStatementBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace ravelin
