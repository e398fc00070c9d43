#include "ui/FileDialogComponent.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList FileDialogComponent::dialogFilters(const QString& barFilter)
{
    QStringList filters;
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.isEmpty())
            continue;
        // The dialog reads the patterns from the last parentheses; a
        // description that already ends with them is shown as it is.
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters << (description.endsWith(tail)
                        ? description
                        : (description.isEmpty() ? tail : description + QLatin1Char(' ') + tail));
    }
    return filters;
}

bool FileDialogComponent::ShowOpen(QWidget* parent) { return show(parent, QFileDialog::AcceptOpen); }

bool FileDialogComponent::ShowSave(QWidget* parent) { return show(parent, QFileDialog::AcceptSave); }

bool FileDialogComponent::show(QWidget* parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, DialogTitle);
    dialog.setObjectName(QStringLiteral("ComDialWindow"));
    dialog.setAcceptMode(mode);
    // The destination may be a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = dialogFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!InitDir.isEmpty())
        dialog.setDirectory(InitDir);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // Wide enough for the Size and Type columns to be read whole.
    dialog.resize(800, 500);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // As the system's own dialog gives it: backslashes on Windows.
    FileName = QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    return true;
}
