#include "cli/CliOptions.h"
#include "cli/CommandLine.h"
#include "link/LineTrace.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/Messages.h"
#include "settings/SavedChoices.h"
#include "ui/FrmInicio.h"
#include "ui/SingleCopy.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The trace --trace asks for; a box that says why not, and nothing, when it
// cannot be written (*refused is then set).
std::unique_ptr<LineTrace> openWindowTrace(bool* refused)
{
    QString error;
    const QString file = Cli::windowTraceFile(QApplication::arguments(), &error);
    if (file.isEmpty() && error.isEmpty())
        return nullptr;
    const Messages texts = Messages::ofLanguageFile(QString::fromLatin1(
        SavedChoices::language() == SavedChoices::Language::English ? EnglishLanguageFile : SpanishLanguageFile));
    std::unique_ptr<LineTrace> trace;
    if (error.isEmpty())
        trace = LineTrace::open(file, texts, &error);
    else
        error = texts.text("TraceNeedsFile", QStringLiteral("--trace needs a file name: pesades --trace FILE."));
    if (!trace) {
        *refused = true;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Pesades"), error, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("TraceError"));
        box.exec();
        return nullptr;
    }
    trace->event(QStringLiteral("pesades window %1").arg(QApplication::arguments().mid(1).join(QLatin1Char(' '))));
    return trace;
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
    const SingleCopy::Start start = single.start(&app, [&shown] {
        if (shown)
            SingleCopy::showInFront(*shown);
    });
    if (start != SingleCopy::Start::Run) {
        if (start == SingleCopy::Start::Refused)
            SingleCopy::tellAlreadyRunning(single.lockFile());
        return 0;
    }

    bool traceRefused = false;
    const std::unique_ptr<LineTrace> trace = openWindowTrace(&traceRefused);
    if (traceRefused)
        return 1;

    FrmInicio window;
    window.link().setTrace(trace.get());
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
