#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QStringList>

// The file dialog as the window uses it: set a title, a filter and a file
// name, show it, read the file name back.
class FileDialogComponent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QString DialogTitle;
    // Pairs of a description and a pattern, all separated by bars:
    // "Text files (*.txt)|*.txt|All files|*.*".
    QString Filter;
    QString FileName;
    // The folder the dialog opens in; empty: the current directory.
    QString InitDir;

    // Show the dialog and wait. On confirm FileName holds the full path of
    // the chosen file and the result is true; on cancel nothing changes.
    bool ShowOpen(QWidget* parent);
    // The same, asking where to save.
    bool ShowSave(QWidget* parent);

    // The bar-separated filter as the list of filters the dialog shows.
    static QStringList dialogFilters(const QString& barFilter);

private:
    bool show(QWidget* parent, QFileDialog::AcceptMode mode);
};
