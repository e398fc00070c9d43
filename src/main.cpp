#include "cli/CommandLine.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/LoadLanguage.h"
#include "settings/QtTexts.h"
#include "settings/SavedChoices.h"
#include "ui/FrmInicio.h"
#include "ui/SingleCopy.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace {

// The running copy could not be brought forward (another user's, another
// computer's): at least say why no window opens.
void tellAlreadyRunning()
{
    const bool english = SavedChoices::language() == SavedChoices::Language::English;
    AppTexts.LanguageFile = QString::fromLatin1(english ? EnglishLanguageFile : SpanishLanguageFile);
    QtTexts::use(english);
    QMessageBox::information(nullptr, QStringLiteral("Pesades"),
                             MessageText("AlreadyRunning",
                                         QStringLiteral("The program is already running from this folder.")));
}

} // namespace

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
    const bool first = single.claim(&app, [&shown] {
        if (shown)
            SingleCopy::showInFront(*shown);
    });
    if (!first) {
        if (!single.bringRunningToFront())
            tellAlreadyRunning();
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
