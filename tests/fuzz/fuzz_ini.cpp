// libFuzzer target: the input is the bytes of an INI file. Entries named in
// it, and a few the program uses, are looked up and written, and the results
// are checked against what a reader and a hand editor rely on.

#include "settings/Cp1252.h"
#include "settings/IniFile.h"

#include <QByteArrayList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using Name = std::pair<QByteArray, QByteArray>;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool hasLineEnd(const QByteArray& b) { return b.contains('\r') || b.contains('\n'); }

// Rough on purpose, not a second parser: every bracketed text and every text
// before a '=' of a line is a name worth trying; lookup decides what it is.
void collectNames(const QByteArray& file, QByteArrayList& sections, QByteArrayList& keys)
{
    const QByteArray unified = QByteArray(file).replace('\r', '\n');
    for (const QByteArray& raw : unified.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && sections.size() < 4)
            sections.append(line.mid(1, line.indexOf(']') < 0 ? -1 : line.indexOf(']') - 1));
        else if (line.contains('=') && keys.size() < 3)
            keys.append(line.left(line.indexOf('=')));
    }
}

QByteArray swapAsciiCase(QByteArray s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return s;
}

// A value that reads back exactly as written: reading trims blanks and one
// pair of enclosing quotes.
bool readsBackAsWritten(const QByteArray& v)
{
    if (hasLineEnd(v))
        return false;
    if (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t'))
        return false;
    return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

void checkLookup(const QByteArray& file, const Name& name)
{
    const auto value = Ini::lookup(file, name.first, name.second);
    if (value)
        require(!hasLineEnd(*value), "a value spans lines");
    require(Ini::lookup(file, swapAsciiCase(name.first), swapAsciiCase(name.second)) == value,
            "lookup depends on letter case");
    require(Ini::lookup(file, " " + name.first + "\t", "\t" + name.second + " ") == value,
            "lookup depends on blanks around names");
}

void checkWrite(const QByteArray& file, const Name& name, const QByteArray& value,
                const QList<Name>& probes)
{
    const auto& [section, key] = name;
    const auto edited = Ini::withEntry(file, section, key, value);
    require(edited.has_value() == Ini::isWritable(section, key, value), "withEntry and isWritable disagree");
    if (hasLineEnd(value))
        require(!edited, "a value with a line end was written");
    if (!edited)
        return;
    const QByteArray& out = *edited;

    // The edit is one stretch of bytes: everything before and after it stays.
    qsizetype head = 0;
    while (head < file.size() && head < out.size() && file[head] == out[head])
        ++head;
    qsizetype tail = 0;
    while (tail < file.size() - head && tail < out.size() - head
           && file[file.size() - 1 - tail] == out[out.size() - 1 - tail])
        ++tail;
    const QByteArray removed = file.mid(head, file.size() - head - tail);
    const QByteArray inserted = out.mid(head, out.size() - head - tail);
    if (Ini::lookup(file, section, key))
        require(!hasLineEnd(removed) && !hasLineEnd(inserted), "a replace touched more than one line");
    else
        require(removed.isEmpty(), "adding an entry removed bytes");

    if (readsBackAsWritten(value)) {
        require(Ini::lookup(out, section, key) == value, "the written value does not read back");
        require(Ini::withEntry(out, section, key, value) == out, "writing the same value again changed the file");
    }
    // A value longer than the whole file cannot be there already: the names
    // that read it back are the written entry's own.
    const auto marked = Ini::withEntry(file, section, key, QByteArray(file.size() + 1, 'x'));
    require(marked.has_value(), "a writable entry refused a plain value");
    for (const Name& other : probes) {
        if (Ini::lookup(*marked, other.first, other.second) == QByteArray(file.size() + 1, 'x'))
            continue;
        require(Ini::lookup(file, other.first, other.second) == Ini::lookup(out, other.first, other.second),
                "a write changed another entry");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));

    require(toCp1252(fromCp1252(file)) == file, "Windows-1252 does not round-trip");

    // Found in the file, or not: a missing section or key is written too.
    QByteArrayList sections{"SERIAL", "NEW"};
    QByteArrayList keys{"Port"};
    collectNames(file, sections, keys);
    QList<Name> names;
    for (const QByteArray& s : sections)
        for (const QByteArray& k : keys)
            names.append({s, k});

    // The input's first bytes as a value: quotes, blanks, line ends, anything.
    const QByteArrayList values{"3", "", "Espa\xF1ol", file.left(12)};

    for (const Name& name : names) {
        checkLookup(file, name);
        for (const QByteArray& value : values)
            checkWrite(file, name, value, names);
    }
    return 0;
}
