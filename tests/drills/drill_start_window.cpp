// Starts the window over a folder as the program does (its settings, its
// language files, its ports folder, no system port) and says what the
// start gave: "opened" and the port shown, or "error", the box's text and
// its details, one line each. Run as another user by the permission drill.
#include "settings/AppPaths.h"
#include "ui/FrmInicio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drill_start_window FOLDER\n");
        return 2;
    }
    AppPaths::setExecutableDir(QString::fromLocal8Bit(argv[1]));
    FrmInicio window;
    window.setEndProgram([] {});
    window.comBascula().portMap().setIncludeSystemPorts(false);

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        const auto line = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8(); };
        std::printf("error\n%s\n%s\n", line(box->text()).constData(), line(box->informativeText()).constData());
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);
    if (window.Form_Load())
        std::printf("opened\n%s\n",
                    window.findChild<QComboBox*>(QStringLiteral("ComboComPort"))->currentText().toUtf8().constData());
    return 0;
}
