#pragma once

#include <QByteArray>

#include <memory>
#include <mutex>

#include <poppler/qt6/poppler-qt6.h>

namespace ravelin::platform {

// Poppler counts its open documents in a plain static and makes or frees its global
// settings as that count leaves or reaches 0, so two threads opening or closing a document
// at once can free those settings twice. Every document is opened and closed under one
// lock (pages and their text are read outside it).
inline std::mutex& popplerDocumentLock()
{
    static std::mutex lock;
    return lock;
}

struct PopplerDocumentClose {
    void operator()(Poppler::Document* document) const
    {
        const std::lock_guard<std::mutex> held(popplerDocumentLock());
        delete document;
    }
};

using PopplerDocument = std::unique_ptr<Poppler::Document, PopplerDocumentClose>;

// The document of these bytes, or null when Poppler cannot open them.
inline PopplerDocument loadPopplerDocument(const QByteArray& bytes)
{
    const std::lock_guard<std::mutex> held(popplerDocumentLock());
    return PopplerDocument(Poppler::Document::loadFromData(bytes).release());
}

} // namespace ravelin::platform
