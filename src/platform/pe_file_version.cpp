#include "platform/pe_file_version.h"

#include <QList>
#include <QtEndian>

namespace ravelin::platform {

namespace {

constexpr quint32 kResourceVersionType = 16;
constexpr quint32 kFixedInfoSignature = 0xFEEF04BD;

// Little-endian reads that refuse to step outside the image.
class Image {
public:
    explicit Image(const QByteArray& bytes) : bytes_(bytes) {}

    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::optional<quint16> u16(qint64 offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        return qFromLittleEndian<quint16>(bytes_.constData() + offset);
    }
    std::optional<quint32> u32(qint64 offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        return qFromLittleEndian<quint32>(bytes_.constData() + offset);
    }

private:
    const QByteArray& bytes_;
};

struct Section {
    quint32 virtualAddress;
    quint32 rawSize;
    quint32 rawOffset;
};

// The file offset of a relative virtual address, through the section whose bytes in
// the file hold it.
std::optional<qint64> fileOffset(const QList<Section>& sections, quint32 rva)
{
    for (const Section& s : sections) {
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize)
            return qint64(s.rawOffset) + (rva - s.virtualAddress);
    }
    return std::nullopt;
}

// The entry of a resource directory with the given id, or its first entry when the
// id is none; gives the entry's offset field.
std::optional<quint32> directoryEntry(const Image& image, qint64 directory, std::optional<quint32> id)
{
    const std::optional<quint16> named = image.u16(directory + 12);
    const std::optional<quint16> numbered = image.u16(directory + 14);
    if (!named || !numbered)
        return std::nullopt;
    const int count = int(*named) + int(*numbered);
    for (int i = 0; i < count; ++i) {
        const qint64 entry = directory + 16 + qint64(i) * 8;
        const std::optional<quint32> name = image.u32(entry);
        const std::optional<quint32> target = image.u32(entry + 4);
        if (!name || !target)
            return std::nullopt;
        if (!id || *name == *id)
            return target;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<quint16, 4>> peFileVersion(const QByteArray& bytes)
{
    const Image image(bytes);
    if (!bytes.startsWith("MZ"))
        return std::nullopt;
    const std::optional<quint32> peOffset = image.u32(0x3C);
    if (!peOffset || !image.has(*peOffset, 24) || bytes.mid(*peOffset, 4) != QByteArray("PE\0\0", 4))
        return std::nullopt;
    const qint64 coff = qint64(*peOffset) + 4;
    const std::optional<quint16> sectionCount = image.u16(coff + 2);
    const std::optional<quint16> optionalSize = image.u16(coff + 16);
    const qint64 optional = coff + 20;
    const std::optional<quint16> magic = image.u16(optional);
    if (!sectionCount || !optionalSize || !magic || (*magic != 0x10b && *magic != 0x20b))
        return std::nullopt;
    const qint64 directories = optional + (*magic == 0x20b ? 112 : 96);
    const std::optional<quint32> directoryCount = image.u32(directories - 4);
    if (!directoryCount || *directoryCount < 3 || directories + 3 * 8 > optional + *optionalSize)
        return std::nullopt;
    const std::optional<quint32> resourceRva = image.u32(directories + 2 * 8);
    if (!resourceRva || *resourceRva == 0)
        return std::nullopt;

    QList<Section> sections;
    const qint64 table = optional + *optionalSize;
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 at = table + qint64(i) * 40;
        const auto virtualAddress = image.u32(at + 12);
        const auto rawSize = image.u32(at + 16);
        const auto rawOffset = image.u32(at + 20);
        if (!virtualAddress || !rawSize || !rawOffset)
            return std::nullopt;
        sections.append({*virtualAddress, *rawSize, *rawOffset});
    }
    const std::optional<qint64> root = fileOffset(sections, *resourceRva);
    if (!root)
        return std::nullopt;

    // Type, then name, then language: the first two levels must be directories (high
    // bit set), the third names the data entry.
    qint64 level = *root;
    std::optional<quint32> id = kResourceVersionType;
    for (int depth = 0; depth < 2; ++depth) {
        const std::optional<quint32> target = directoryEntry(image, level, id);
        if (!target || !(*target & 0x80000000u))
            return std::nullopt;
        level = *root + (*target & 0x7FFFFFFFu);
        id.reset();
    }
    const std::optional<quint32> dataEntry = directoryEntry(image, level, std::nullopt);
    if (!dataEntry || (*dataEntry & 0x80000000u))
        return std::nullopt;
    const std::optional<quint32> dataRva = image.u32(*root + *dataEntry);
    const std::optional<quint32> dataSize = image.u32(*root + *dataEntry + 4);
    if (!dataRva || !dataSize)
        return std::nullopt;
    const std::optional<qint64> data = fileOffset(sections, *dataRva);
    if (!data || !image.has(*data, *dataSize))
        return std::nullopt;

    // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with its end
    // mark, padding to four bytes, then the fixed file information.
    static const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char*>(u"VS_VERSION_INFO"), 32);
    const qint64 fixed = *data + 40;
    if (*dataSize < 40 + 16 || bytes.mid(*data + 6, 32) != key || image.u32(fixed) != kFixedInfoSignature)
        return std::nullopt;
    const quint32 high = *image.u32(fixed + 8);
    const quint32 low = *image.u32(fixed + 12);
    return std::array<quint16, 4>{quint16(high >> 16), quint16(high & 0xFFFF), quint16(low >> 16), quint16(low & 0xFFFF)};
}

} // namespace ravelin::platform
