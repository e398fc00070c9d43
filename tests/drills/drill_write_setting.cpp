// Writes one settings entry the way the program does and says whether it
// was written: "written" or "refused". Run as another user by the
// permission drill.
#include "settings/AppPaths.h"
#include "settings/IniValues.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: drill_write_setting FOLDER SECTION KEY VALUE\n");
        return 2;
    }
    AppPaths::setExecutableDir(QString::fromLocal8Bit(argv[1]));
    QString value = QString::fromLocal8Bit(argv[4]);
    const bool written = WriteIniValue(QStringLiteral("DB_ORVETA.ini"), QString::fromLocal8Bit(argv[2]),
                                       QString::fromLocal8Bit(argv[3]), value);
    std::printf(written ? "written\n" : "refused\n");
    return 0;
}
