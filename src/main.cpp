#include "ui/FrmInicio.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pesades"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pesades.Pesades"));

    FrmInicio window;
    if (!window.Form_Load())
        return 1;
    window.show();
    return QApplication::exec();
}
