#pragma once

#include <QString>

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

} // namespace ravelin
