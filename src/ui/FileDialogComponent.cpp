#include "ui/FileDialogComponent.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// Sizes and dates as the chosen language writes them; the model writes them
// as the system's regional settings do, whatever the program speaks.
class LanguageFormats : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale language;
        if (index.column() == SizeColumn && !files->isDir(source))
            return language.formattedDataSize(files->size(source));
        if (index.column() == DateColumn)
            return language.toString(files->lastModified(source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog (where the system offers none) sizes its columns for
// sample texts, and cuts a size or a type longer than those in the middle.
class Dialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        // Before the first show the dialog has no widgets of its own yet.
        if (!m_dressed)
            dressOwnWidgets();
        QFileDialog::showEvent(event);
    }

private:
    void dressOwnWidgets()
    {
        m_dressed = true;
        auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return; // the system's dialog
        auto* formats = new LanguageFormats(this);
        setProxyModel(formats);
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        // These follow the model as it learns sizes and types, folder by folder.
        for (int c : {SizeColumn, TypeColumn, DateColumn})
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }

    bool m_dressed = false;
};

} // namespace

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
    Dialog dialog(parent, DialogTitle);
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
    dialog.resize(800, 500);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // As the system's own dialog gives it: backslashes on Windows.
    FileName = QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    return true;
}
