// Opens one port the way the program does and says what happened:
// "open", or the error number and message, in the language of the file
// given last (none: the built-in English). Run as another user by the
// permission drill.
#include "link/ComBascula.h"
#include "settings/AppPaths.h"
#include "settings/Messages.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: drill_open_port PORTS_FOLDER PORT_NUMBER [FOLDER LANGUAGE_FILE]\n");
        return 2;
    }
    if (argc == 5) {
        AppPaths::setExecutableDir(QString::fromLocal8Bit(argv[3]));
    }
    ComBascula com;
    if (argc == 5)
        com.setMessages(Messages::ofLanguageFile(QString::fromLocal8Bit(argv[4])));
    com.portMap().setPortsFolder(QString::fromLocal8Bit(argv[1]));
    com.portMap().setIncludeSystemPorts(false);
    try {
        com.setCommPort(QByteArray(argv[2]).toInt());
        com.setPortOpen(true);
        std::printf("open\n");
        return 0;
    } catch (const CommError& e) {
        std::printf("%d %s\n", int(e.number()), qPrintable(e.message()));
        return 3;
    }
}
