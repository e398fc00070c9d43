// Saves a file the way the program does and says what happened: "saved",
// or "refused" and the reason the user would read. Run as another user by
// the permission drill.
#include "settings/AppPaths.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: drill_save_file FOLDER LANGUAGE_FILE TARGET\n");
        return 2;
    }
    AppPaths::setExecutableDir(QString::fromLocal8Bit(argv[1]));
    const Messages texts = Messages::ofLanguageFile(QString::fromLocal8Bit(argv[2]));
    QString why;
    if (AtomicFile::replace(QString::fromLocal8Bit(argv[3]), "records\r\n", texts, &why)) {
        std::printf("saved\n");
        return 0;
    }
    std::printf("refused %s\n", qPrintable(why));
    return 3;
}
