#pragma once

#include "settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A folder of the test's own that stands for the executable's folder, so
// that parallel tests never share settings, language files or port links.
class TestFolder {
public:
    TestFolder()
    {
        QVERIFY2(m_dir.isValid(), "no temporary folder");
        AppPaths::setExecutableDir(m_dir.path());
        QDir(m_dir.path()).mkdir(QStringLiteral("ports"));
    }
    ~TestFolder() { AppPaths::setExecutableDir(QString()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString portsFolder() const { return m_dir.filePath(QStringLiteral("ports")); }
    QString portLink(int n) const { return m_dir.filePath(QStringLiteral("ports/COM%1").arg(n)); }

    // Copies the delivered language files beside the "executable".
    void addLanguageFiles() const
    {
        for (const char* name : {"LANGUAGE_ESP.dat", "LANGUAGE_ENG.dat"})
            QFile::copy(QStringLiteral(PESADES_ASSETS_DIR "/") + QLatin1String(name), file(QLatin1String(name)));
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
