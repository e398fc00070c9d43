#include "FrmInicio.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pesades"));

    FrmInicio window;
    if (!window.Form_Load())
        return 1;
    window.show();
    return QApplication::exec();
}
