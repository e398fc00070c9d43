#include "cli/CommandLine.h"
#include "settings/AppPaths.h"
#include "ui/FrmInicio.h"
#include "ui/SingleCopy.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Decided before any application object exists: the command line runs on
    // QCoreApplication and needs neither a display nor a platform plugin.
    // It takes no part in the single window: the port itself is the arbiter.
    if (Cli::wanted(argc, argv))
        return Cli::run(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pesades"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pesades.Pesades"));

    SingleCopy single(AppPaths::besideExecutable(QStringLiteral("pesades.lock")));
    QPointer<FrmInicio> shown;
    const SingleCopy::Start start = single.start(&app, [&shown] {
        if (shown)
            SingleCopy::showInFront(*shown);
    });
    if (start != SingleCopy::Start::Run) {
        if (start == SingleCopy::Start::Refused)
            SingleCopy::tellAlreadyRunning(single.lockFile());
        return 0;
    }

    FrmInicio window;
    // The window ends the process at once; the folder is free before that.
    window.setEndProgram([&single] {
        single.release();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    shown = &window;
    if (!window.Form_Load())
        return 1;
    window.show();
    return QApplication::exec();
}
