#include "models/bar_identity.h"

namespace ravelin {

QString normaliseBarText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text.toLower()) {
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'\u2018' || u == u'\u2019' || u == u'\u02BC' || u == u'`' || u == u'\u00B4')
            continue;
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            if (blank && !out.isEmpty())
                out.append(u' ');
            blank = false;
            out.append(c);
        } else {
            blank = true;
        }
    }
    return out;
}

const BarIdentity& BarIdentity::builtIn()
{
    static const BarIdentity identity;
    return identity;
}

bool BarIdentity::isBarTitle(const QString& title) const
{
    if (title.isEmpty())
        return false;
    const QString name = normaliseBarText(barName);
    return !name.isEmpty() && normaliseBarText(title).contains(name);
}

bool BarIdentity::hasBarTag(const QStringList& tags) const
{
    const QString tag = normaliseBarText(barTag);
    if (tags.isEmpty() || tag.isEmpty())
        return false;
    for (const QString& t : tags) {
        if (normaliseBarText(t) == tag)
            return true;
    }
    return false;
}

} // namespace ravelin
