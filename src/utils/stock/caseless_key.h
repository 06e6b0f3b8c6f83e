#pragma once

#include <QString>
#include <QStringView>

namespace ravelin {

// A text made ready for ordering ignoring case many times over: two keys compare as
// QString::compare with Qt::CaseInsensitive compares their texts. ASCII text is lowered
// once, so a comparison of two ASCII keys is a plain one; other text is compared
// through Qt's case folding.
class CaselessKey {
public:
    explicit CaselessKey(const QString& text);
    int compare(const CaselessKey& other) const;

private:
    QString text_; // lowered when ascii_
    bool ascii_ = true;
};

// Compares as QString::compare with Qt::CaseInsensitive without Qt's case folding
// where it can: two views of one text compare equal at once, characters equal as they
// stand are passed over four at a time, and ASCII letters are compared lowered; from
// the first differing character beyond ASCII, the texts are compared by Qt.
int caselessCompare(QStringView a, QStringView b);

} // namespace ravelin
