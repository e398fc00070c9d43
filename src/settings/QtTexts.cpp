#include "settings/QtTexts.h"

#include "settings/AppPaths.h"
#include "settings/Messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>

namespace {

// Words Qt shows that its Spanish catalogue lacks (the file dialog's type
// column), and the [MESSAGES] key that carries each.
struct OwnWord {
    const char* context;
    const char* source;
    const char* key;
};
constexpr std::array OwnWords = {
    OwnWord{"QAbstractFileIconProvider", "Folder", "QtFolder"},
    OwnWord{"QAbstractFileIconProvider", "File Folder", "QtFileFolder"},
    OwnWord{"QAbstractFileIconProvider", "Drive", "QtDrive"},
    OwnWord{"QAbstractFileIconProvider", "File", "QtFile"},
    OwnWord{"QAbstractFileIconProvider", "Shortcut", "QtShortcut"},
    OwnWord{"QAbstractFileIconProvider", "Unknown", "QtUnknown"},
};

QString wordKey(const char* context, const char* source)
{
    return QLatin1String(context) + QLatin1Char('\x04') + QLatin1String(source);
}

// The language file's words for Qt. Qt asks for them from its file
// information thread as well, so they are read at the switch, not on use.
class LanguageFileWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    void readWords(const Messages& texts)
    {
        m_words.clear();
        for (const OwnWord& w : OwnWords)
            if (const QString text = texts.text(w.key, QString()); !text.isEmpty())
                m_words.insert(wordKey(w.context, w.source), text);
    }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        return m_words.value(wordKey(context, sourceText));
    }

    bool isEmpty() const override { return m_words.isEmpty(); }

private:
    QHash<QString, QString> m_words;
};

// Each lives as long as the application that holds it installed.
QTranslator& baseCatalogue()
{
    static auto* t = new QTranslator(QCoreApplication::instance());
    return *t;
}

QTranslator& serialPortCatalogue()
{
    static auto* t = new QTranslator(QCoreApplication::instance());
    return *t;
}

LanguageFileWords& ownWords()
{
    static auto* t = new LanguageFileWords(QCoreApplication::instance());
    return *t;
}

bool loadCatalogue(QTranslator& t, const QString& name)
{
    return t.load(name, AppPaths::besideExecutable(QStringLiteral("translations")))
           || t.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace

bool QtTexts::use(bool english, const Messages& texts)
{
    QTranslator& base = baseCatalogue();
    QTranslator& serialPort = serialPortCatalogue();
    LanguageFileWords& own = ownWords();
    for (QTranslator* t : {&base, &serialPort, static_cast<QTranslator*>(&own)})
        QCoreApplication::removeTranslator(t);
    // File types in the file dialog come from the system's descriptions, in
    // the default locale's language.
    QLocale::setDefault(english ? QLocale(QLocale::English) : QLocale(QLocale::Spanish, QLocale::Spain));
    if (english)
        return true;
    const bool loaded = loadCatalogue(base, QStringLiteral("qtbase_es")) && QCoreApplication::installTranslator(&base);
    // The system's reasons for a failed port, where Qt words them itself.
    if (loadCatalogue(serialPort, QStringLiteral("qtserialport_es")))
        QCoreApplication::installTranslator(&serialPort);
    // Installed last, so asked first.
    own.readWords(texts);
    QCoreApplication::installTranslator(&own);
    return loaded;
}
