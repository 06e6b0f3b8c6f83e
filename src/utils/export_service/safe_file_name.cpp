#include "utils/export_service/safe_file_name.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr qsizetype kMaxNameBytes = 200;
// An extension longer than this is not kept apart when a long name is cut.
constexpr qsizetype kMaxExtensionLength = 10;

bool forbidden(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) ||
           QStringView(u"\\/:*?\"<>|").contains(c);
}

// The longest start of `text` within `bytes` UTF-8 bytes, never splitting a surrogate pair.
QString cutToBytes(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(end, step).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        end += step;
    }
    return text.left(end);
}

QString trimmedEnd(QString text)
{
    while (!text.isEmpty() && (text.back() == u'.' || text.back().isSpace()))
        text.chop(1);
    return text;
}

// The name held to `bytes` UTF-8 bytes: the stem is cut on a character boundary and
// a short extension is kept.
QString fitted(const QString& safe, qsizetype bytes)
{
    if (safe.toUtf8().size() <= bytes)
        return safe;
    const qsizetype dot = safe.lastIndexOf(u'.');
    const QString extension = dot > 0 && safe.size() - dot <= kMaxExtensionLength ? safe.mid(dot) : QString();
    const QString stem = safe.left(safe.size() - extension.size());
    return trimmedEnd(cutToBytes(stem, bytes - extension.toUtf8().size())) + extension;
}

} // namespace

bool isDeviceName(const QString& name)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

QString safeFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(forbidden(c) ? u'_' : c);
    safe = trimmedEnd(safe);
    const QString whole = fitted(safe, kMaxNameBytes);
    if (whole.isEmpty())
        return QStringLiteral("unnamed");
    // The prefix counts towards the limit, so a device name is cut one byte shorter.
    if (isDeviceName(whole))
        return u'_' + fitted(safe, kMaxNameBytes - 1);
    return whole;
}

QString pathInFolder(const QString& folder, const QString& name)
{
    const QString base = QDir::cleanPath(folder);
    const QString path = base + u'/' + safeFileName(name);
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir(base).absolutePath())
        throw Error(QStringLiteral("The file name %1 does not lie inside %2.").arg(name, folder));
    return path;
}

} // namespace ravelin
