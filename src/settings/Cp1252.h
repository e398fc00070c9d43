#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the 8-bit code page the settings and language files are
// written in on Windows. Qt 6 has no codec for it.

// Characters the code page cannot hold become '?', one per character.
QByteArray toCp1252(const QString& text);

// Total: every byte decodes, and decoding then encoding gives the bytes back
// (the five bytes Windows leaves undefined map to the same C1 code points as
// in Latin-1).
QString fromCp1252(const QByteArray& bytes);
