#include "cli/CommandLine.h"
#include "ui/FrmInicio.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Decided before any application object exists: the command line runs on
    // QCoreApplication and needs neither a display nor a platform plugin.
    if (Cli::wanted(argc, argv))
        return Cli::run(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pesades"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pesades.Pesades"));

    FrmInicio window;
    if (!window.Form_Load())
        return 1;
    window.show();
    return QApplication::exec();
}
