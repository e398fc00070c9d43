/*
 * Reads and edits single INI entries held as raw bytes. LineReader splits the bytes into lines
 * after an optional UTF-8 byte order mark and sorts each into a section header, a key=value entry
 * or other. find() walks those lines to locate the first matching section, the matching key within
 * it, and the last entry passed on the way. lookup() slices the value out of the found span.
 * withEntry() uses the same spans to splice a new value, a new line or a new section into a copy
 * of the bytes. readFile and replaceFileAtomically are thin wrappers over QFile and AtomicFile.
 */
#include "settings/IniFile.h"

#include "settings/AtomicFile.h"

#include <QFile>

#include <cstring>

namespace {

// Every line this code writes ends in CR LF; lines already in the file keep whatever line end they
// had.
constexpr char Crlf[] = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Letter case folding of Windows-1252, so that hand-written "[AÑO]" and a
// lookup of "año" meet, as they do on Windows.
unsigned char foldCase(unsigned char c)
{
    // ASCII A to Z and the Latin-1 capitals 0xC0..0xDE move up by 0x20 to their lowercase forms;
    // 0xD7 is the multiplication sign, which has no case, and 0xDF is outside the range.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    // The four capitals in the 0x80..0x9F block have lowercase partners that are not 0x20 away, so
    // each is mapped on its own.
    switch (c) {
    case 0x8A:
        return 0x9A; // Š
    case 0x8C:
        return 0x9C; // Œ
    case 0x8E:
        return 0x9E; // Ž
    case 0x9F:
        return 0xFF; // Ÿ
    default:
        return c;
    }
}

// Half-open byte range [begin, end) into the file bytes.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Moves both ends inward past spaces and tabs; a range of nothing but blanks collapses to an empty
// span at its old end.
Span trimmed(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return {begin, end};
}

QByteArray trimmedName(const QByteArray& name)
{
    const Span s = trimmed(name, 0, name.size());
    return name.sliced(s.begin, s.end - s.begin);
}

// Names of different lengths never match; otherwise each pair of bytes is compared after foldCase.
bool equalFolded(const char* a, qsizetype aSize, const char* b, qsizetype bSize)
{
    if (aSize != bSize)
        return false;
    for (qsizetype i = 0; i < aSize; ++i) {
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

enum class LineKind { Other, Section, Entry };

struct Line {
    qsizetype contentEnd = 0; // where its line end starts
    qsizetype end = 0;        // where the next line starts
    LineKind kind = LineKind::Other;
    Span name;  // section name or key, blanks trimmed
    Span value; // entry value, blanks trimmed, quotes kept
};

// The byte order mark is not content: the reader starts after it, and withEntry treats a file
// holding only the mark as empty.
qsizetype bomLength(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

class LineReader {
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit LineReader(const QByteArray& bytes) : m_bytes(bytes), m_pos(bomLength(bytes)) {}

    // Returns false once every byte has been consumed. A line ends at CR, at LF, or at CR LF. With
    // "a\r\nb", the first line has contentEnd 1 and end 3, and the second has contentEnd 4 and end
    // 4. LF followed by CR counts as two line ends, and the CR starts an empty line.
    bool next(Line& line)
    {
        const qsizetype size = m_bytes.size();
        if (m_pos >= size)
            return false;
        const qsizetype begin = m_pos;
        qsizetype contentEnd = begin;
        while (contentEnd < size && !isLineEnd(m_bytes[contentEnd]))
            ++contentEnd;
        m_pos = contentEnd;
        // CR is tested before LF so that CR LF is consumed as one line end.
        if (m_pos < size && m_bytes[m_pos] == '\r')
            ++m_pos;
        if (m_pos < size && m_bytes[m_pos] == '\n')
            ++m_pos;
        // classify does not know where the next line starts, so end is filled in afterwards.
        line = classify(begin, contentEnd);
        line.end = m_pos;
        return true;
    }

private:
    // Within the line only: searching on to the end of the file would make a
    // file of many unclosed brackets quadratic.
    qsizetype findIn(qsizetype from, qsizetype to, char c) const
    {
        const char* start = m_bytes.constData() + from;
        const void* hit = std::memchr(start, c, std::size_t(to - from));
        return hit ? from + (static_cast<const char*>(hit) - start) : -1;
    }

    // Blank lines and lines whose first non-blank byte is ';' stay Other. A '[' line names its
    // section with the text up to the first ']', and anything after the ']' is ignored. Otherwise
    // the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". A line with no
    // '=' stays Other.
    Line classify(qsizetype begin, qsizetype contentEnd) const
    {
        Line line;
        line.contentEnd = contentEnd;
        const Span text = trimmed(m_bytes, begin, contentEnd);
        if (text.begin == text.end || m_bytes[text.begin] == ';')
            return line;
        if (m_bytes[text.begin] == '[') {
            const qsizetype close = findIn(text.begin + 1, contentEnd, ']');
            if (close < 0)
                return line; // an unclosed bracket opens nothing
            line.kind = LineKind::Section;
            line.name = trimmed(m_bytes, text.begin + 1, close);
            return line;
        }
        const qsizetype equals = findIn(text.begin, contentEnd, '=');
        if (equals < 0)
            return line;
        line.kind = LineKind::Entry;
        line.name = trimmed(m_bytes, text.begin, equals);
        line.value = trimmed(m_bytes, equals + 1, contentEnd);
        return line;
    }

    const QByteArray& m_bytes;
    qsizetype m_pos;
};

struct Search {
    std::optional<Line> section;   // its header line
    std::optional<Line> entry;     // the matching key in it
    std::optional<Line> lastEntry; // where a new key would go after
};

// Scans the first section of that name only: a later duplicate is ignored.
Search find(const QByteArray& bytes, const QByteArray& section, const QByteArray& key)
{
    // Compares the name span of a line with the wanted name, ignoring letter case.
    const auto named = [&](const Line& line, const QByteArray& name) {
        return equalFolded(bytes.constData() + line.name.begin, line.name.end - line.name.begin, name.constData(),
                           name.size());
    };
    Search found;
    LineReader reader(bytes);
    Line line;
    while (reader.next(line)) {
        if (line.kind == LineKind::Section) {
            // Once the wanted header has been seen, the next header of any name ends its section.
            if (found.section)
                break;
            if (named(line, section))
                found.section = line;
        } else if (line.kind == LineKind::Entry && found.section) {
            // The first matching key wins. Entries before it are remembered, so when the key is
            // missing, lastEntry ends as the last entry of the section.
            if (named(line, key)) {
                found.entry = line;
                break;
            }
            found.lastEntry = line;
        }
    }
    return found;
}

// One pair is dropped only when both ends carry the same quote character: "\"x\"" becomes x and
// "\"\"" becomes empty, while "'x\"" stays as it is.
QByteArray withoutQuotes(QByteArray value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// A written entry has no blanks around '=' and always ends in CR LF.
QByteArray entryLine(const QByteArray& key, const QByteArray& value) { return key + '=' + value + Crlf; }

} // namespace

namespace Ini {

// Names are trimmed before the search, so " key " finds "key". A found entry with an empty value
// gives an empty array, not nullopt.
std::optional<QByteArray> lookup(const QByteArray& fileBytes, const QByteArray& section, const QByteArray& key)
{
    const Search found = find(fileBytes, trimmedName(section), trimmedName(key));
    if (!found.entry)
        return std::nullopt;
    const Span v = found.entry->value;
    return withoutQuotes(fileBytes.sliced(v.begin, v.end - v.begin));
}

bool isWritable(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    const auto hasLineEnd = [](const QByteArray& b) { return b.contains('\r') || b.contains('\n'); };
    if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value))
        return false;
    const QByteArray k = trimmedName(key);
    // The key is checked after trimming, so " ;k" is refused too. The section name is not trimmed
    // for the ']' test. The value may hold '=' because only the first '=' of a line splits it.
    return !section.contains(']') && !k.contains('=') && !k.startsWith(';') && !k.startsWith('[');
}

std::optional<QByteArray> withEntry(const QByteArray& fileBytes, const QByteArray& section, const QByteArray& key,
                                    const QByteArray& value)
{
    if (!isWritable(section, key, value))
        return std::nullopt;
    const QByteArray sectionName = trimmedName(section);
    const QByteArray keyName = trimmedName(key);
    const Search found = find(fileBytes, sectionName, keyName);
    QByteArray out = fileBytes;

    if (found.entry) {
        // The blanks before the old value stay; the value and any blanks
        // after it give way to the new one.
        const qsizetype from = found.entry->value.begin;
        // With "k = old  " followed by CR LF, from is 4 and contentEnd is 9, so the five bytes
        // "old  " give way and the CR LF stays; quotes around the old value lie inside the span
        // and are replaced too.
        return out.replace(from, found.entry->contentEnd - from, value);
    }
    // The new key goes after the last entry of the section, or straight after the header when the
    // section holds none, so comments and blank lines that follow the entries stay below it.
    if (found.section) {
        const Line& anchor = found.lastEntry ? *found.lastEntry : *found.section;
        QByteArray insert = entryLine(keyName, value);
        if (anchor.end == anchor.contentEnd) // last line of the file, no line end
            insert.prepend(Crlf);
        return out.insert(anchor.end, insert);
    }
    // Content that does not end in a line end gets CR LF first, so the new header starts its own
    // line; an empty file, or one that is only the byte order mark, gets none.
    if (out.size() > bomLength(out) && !isLineEnd(out.back()))
        out.append(Crlf);
    // The section and key are written trimmed, as they were searched.
    return out.append('[' + sectionName + ']' + Crlf + entryLine(keyName, value));
}

// A read error after opening also gives nullopt, so a partial read is never handed back as the
// file.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, const Messages& texts, QString* error)
{
    return AtomicFile::replace(path, bytes, texts, error);
}

} // namespace Ini
