#include "settings/QtTexts.h"

#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

QTranslator& translator()
{
    // Lives as long as the application that holds it installed.
    static auto* t = new QTranslator(QCoreApplication::instance());
    return *t;
}

} // namespace

bool QtTexts::use(bool english)
{
    QTranslator& t = translator();
    QCoreApplication::removeTranslator(&t);
    if (english)
        return true;
    const QString name = QStringLiteral("qtbase_es");
    const bool loaded = t.load(name, AppPaths::besideExecutable(QStringLiteral("translations")))
                        || t.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return loaded && QCoreApplication::installTranslator(&t);
}
