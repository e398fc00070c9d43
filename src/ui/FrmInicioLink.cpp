// The window's side of the indicator link: receive events, the import and
// the once-a-second probe. The work itself is done in the link library.
#include "FrmInicio.h"

#include "DatabaseImport.h"
#include "Declarationes.h"
#include "DumpFile.h"
#include "FileDialogComponent.h"
#include "LinkMonitor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

void FrmInicio::ComBascula_OnComm()
{
    m_rx.OnComm(*ComBascula_);
    if (AppTexts.Importing) {
        Proceso->setText(ReceiveAccumulator::progressCaption(m_rx.ReceivedBytes, AppTexts.ProgressSuffix));
        Proceso->repaint();
    }
}

void FrmInicio::setLocked(bool locked)
{
    if (locked)
        TBas->stop();
    else
        TBas->start();
    QWidget* const order[] = {cmdEnd,    cmdSelect,      cmdSavePortSettings, ComboComPort,
                              ComboBaud, optLenguage[0], optLenguage[1],      Origen_Datos};
    for (QWidget* w : order)
        w->setEnabled(!locked);
    if (locked) {
        Proceso->show();
        cmdImportar->setEnabled(false);
    }
    // Unlocked, the import button waits for the next probe that gets an answer.
}

void FrmInicio::cmdImportar_Click()
{
    // The probe holds the port: the import follows as soon as it lets go,
    // once however often the button was pressed meanwhile.
    if (m_probing) {
        if (!m_importQueued) {
            m_importQueued = true;
            runAfterProbe([this] {
                m_importQueued = false;
                cmdImportar_Click();
            });
        }
        return;
    }
    if (AppTexts.Importing)
        return;

    setLocked(true);
    AppTexts.Importing = true;
    const DatabaseImport::Outcome outcome =
        DatabaseImport::run(*ComBascula_, m_rx, ComboComPort->currentText(), ComboBaud->currentText());
    if (outcome.error) {
        const QString headline =
            MessageText("ImportNotStarted", QStringLiteral("The import could not start: the port did not open."));
        Proceso->setText(headline);
        showLinkError(headline, *outcome.error);
    } else {
        reportImport(Origen_Datos->text(), outcome.linkLost, outcome.lostReason);
    }
    AppTexts.Importing = false;
    setLocked(false);
}

void FrmInicio::reportImport(const QString& path, bool linkLost, const QString& lostReason)
{
    QString savedTo = path;
    QString why;
    while (!DumpFile::save(savedTo, m_rx.buffer, &why)) {
        savedTo = chooseOtherDestination(savedTo, why);
        if (savedTo.isEmpty()) {
            Proceso->setText(MessageText("RecordsDiscarded", QStringLiteral("The records were not saved.")));
            return;
        }
    }
    QString caption = DumpFile::resultCaption(AppTexts.ResultPrefix, DumpFile::countRecordsOfReply(m_rx.buffer),
                                              AppTexts.ResultMiddle, savedTo);
    if (linkLost)
        caption += QLatin1Char('\n')
                   + MessageText("LinkLost", QStringLiteral("The connection was lost during the import; "
                                                            "the records received until then were saved."));
    Proceso->setText(caption);
    Proceso->setToolTip(linkLost ? lostReason : QString());
}

QString FrmInicio::chooseOtherDestination(const QString& failedPath, const QString& reason)
{
    // The reply exists only in memory: it goes nowhere until the user has a
    // file for it or says to drop it.
    for (;;) {
        QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle,
                        MessageText("SaveFailed", QStringLiteral("The records could not be saved in %1."))
                                .arg(failedPath)
                            + QStringLiteral("\n") + reason + QStringLiteral("\n\n")
                            + MessageText("SaveElsewhere", QStringLiteral("Choose another file to keep them.")),
                        QMessageBox::Save | QMessageBox::Discard, this);
        box.setObjectName(QStringLiteral("SaveFailed"));
        box.setDefaultButton(QMessageBox::Save);
        if (box.exec() == QMessageBox::Discard)
            return {};
        QFileDialog dialog(this, AppTexts.FileDialogTitle);
        dialog.setObjectName(QStringLiteral("SaveElsewhereDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(FileDialogComponent::dialogFilters(AppTexts.FileDialogFilter));
        dialog.selectFile(AppTexts.DefaultFileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            return dialog.selectedFiles().constFirst();
    }
}

void FrmInicio::showConnected(bool answered)
{
    BLA_Descon->setVisible(!answered);
    lblDesconect->setVisible(!answered);
    cmdImportar->setEnabled(answered);
    if (!answered)
        Proceso->hide();
}

void FrmInicio::TBas_Timer()
{
    // Never nested in another probe, never during an import.
    if (m_probing || AppTexts.Importing)
        return;
    m_probing = true;
    const LinkMonitor::Verdict verdict =
        LinkMonitor::probe(*ComBascula_, m_rx, ComboComPort->currentText(), ComboBaud->currentText());
    m_probing = false;
    showConnected(verdict.answered);
    lblDesconect->setToolTip(verdict.failure);

    // Picks and an import press that came during the probe, in their order.
    auto pending = std::move(m_afterProbe);
    m_afterProbe.clear();
    for (auto& action : pending)
        action();
}
