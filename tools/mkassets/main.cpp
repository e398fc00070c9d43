// Writes every picture of the application into the folder given as the only argument.
#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>

namespace {

bool save(const QDir &dir, const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "mkassets: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a platform plugin; no display is needed to draw into images.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: mkassets OUTPUT_FOLDER\n";
        return 2;
    }
    QDir dir(args.at(1));
    if (!dir.mkpath(".")) {
        QTextStream(stderr) << "mkassets: cannot create " << args.at(1) << '\n';
        return 1;
    }

    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256})
        ok &= save(dir, QString("app-%1.png").arg(size), appIcon(size));

    const std::pair<const char *, std::function<QImage(int)>> icons[] = {
        {"flag-es", flagSpain},
        {"flag-uk", flagUnitedKingdom},
        {"warning", warningSign},
        {"folder", openFolder},
    };
    for (const auto &[stem, draw] : icons)
        for (int size : {16, 32})
            ok &= save(dir, QString("%1-%2.png").arg(stem).arg(size), draw(size));

    // Without alpha: the picture is opaque and is wanted as 24-bit colour.
    ok &= save(dir, "indicator.png", weighingIndicator().convertToFormat(QImage::Format_RGB888));
    return ok ? 0 : 1;
}
