// The window's side of the indicator link: what it shows of the probe and
// the import, and the dialogs an import may need.
#include "ui/FrmInicio.h"

#include "link/DumpFile.h"
#include "settings/Declarationes.h"
#include "ui/FileDialogComponent.h"
#include "ui/Keyboard.h"
#include "ui/PathText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

namespace {
// Paths in a message box give way beyond this many pixels (less on a small
// screen), so that the box stays on the screen whatever the file is called.
constexpr int MessagePathWidth = 560;

QString withPathsElided(const QWidget& window, const QString& text)
{
    const int pathWidth = qMin(MessagePathWidth, window.screen()->availableGeometry().width() / 3);
    return PathText::elidedWords(text, window.fontMetrics(), pathWidth);
}
} // namespace

void FrmInicio::ComBascula_OnComm(qint64 receivedBytes)
{
    Proceso->setText(ReceiveAccumulator::progressCaption(receivedBytes, AppTexts.ProgressSuffix));
    Proceso->repaint();
}

// The controls that could start other work, in the order they are locked
// and unlocked; the link has stopped or restarted the probe timer before.
std::array<QWidget*, 8> FrmInicio::importLockOrder() const
{
    return {cmdEnd,    cmdSelect,      cmdSavePortSettings, ComboComPort,
            ComboBaud, optLenguage[0], optLenguage[1],      Origen_Datos};
}

void FrmInicio::lockForImport()
{
    m_focusImportWhenEnabled = false;
    for (QWidget* w : importLockOrder())
        w->setEnabled(false);
    Proceso->show();
    cmdImportar->setEnabled(false);
}

void FrmInicio::unlockAfterImport()
{
    for (QWidget* w : importLockOrder())
        w->setEnabled(true);
    // The import button waits for the next probe that gets an answer; the
    // lock left no control with the focus.
    m_focusImportWhenEnabled = true;
}

// Until Import takes the focus back, Tab goes on from where it stands, not
// from the top of the window (which would select the whole destination).
bool FrmInicio::focusNextPrevChild(bool next)
{
    if (!m_focusImportWhenEnabled || (focusWidget() && focusWidget() != this))
        return QWidget::focusNextPrevChild(next);
    m_focusImportWhenEnabled = false;
    for (QWidget* w = next ? cmdImportar->nextInFocusChain() : cmdImportar->previousInFocusChain(); w != cmdImportar;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain())
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus) && w->window() == this
            && w != this) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    return QWidget::focusNextPrevChild(next);
}

void FrmInicio::cmdImportar_Click() { afterTypedPicks(m_importAfterPicks); }

void FrmInicio::showImportResult(const IndicatorLink::ImportResult& result)
{
    if (result.notStarted) {
        const QString headline =
            m_texts.text("ImportNotStarted", QStringLiteral("The import could not start: the port did not open."));
        Proceso->setText(headline);
        showLinkError(headline, result.notStarted->message());
        return;
    }
    if (result.savedTo.isEmpty()) {
        Proceso->setText(m_texts.text("RecordsDiscarded", QStringLiteral("The records were not saved.")));
        return;
    }
    // Saved elsewhere: the box shows where the records went, and so where
    // the next import goes, not the file that refused them.
    if (result.savedTo != Origen_Datos->text())
        Origen_Datos->setText(result.savedTo);
    // A long path shows over the lines of the label; only one too long for
    // them gives way, its folders first. The whole path is in the tooltip.
    const auto fittedCaption = [this, &result](const std::function<QString(const QString&)>& caption) {
        return caption(
            PathText::fitted(result.savedTo, [&](const QString& shown) { return Proceso->fits(caption(shown)); }));
    };
    if (result.bytes == 0 && !result.linkLost) {
        const QString noAnswer =
            m_texts.text("NoAnswer", QStringLiteral("The indicator did not answer: nothing was received. "
                                                    "The file %1 now holds no records."));
        Proceso->setText(fittedCaption([&noAnswer](const QString& shown) { return noAnswer.arg(shown); }));
        Proceso->setToolTip(result.savedTo);
        return;
    }
    // The bytes too: a reply whose records end in no line end counts none,
    // and the user must still see that something came.
    const QString bytesLine =
        QLatin1Char('\n') + ReceiveAccumulator::progressCaption(result.bytes, AppTexts.ProgressSuffix);
    const QString lostLine =
        result.linkLost ? QLatin1Char('\n')
                              + m_texts.text("LinkLost", QStringLiteral("The connection was lost during the import; "
                                                                        "the records received until then were saved."))
                        : QString();
    const QString caption = fittedCaption([&result, &bytesLine, &lostLine](const QString& shown) {
        return DumpFile::resultCaption(AppTexts.ResultPrefix, result.records, AppTexts.ResultMiddle, shown) + bytesLine
               + lostLine;
    });
    Proceso->setText(caption);
    Proceso->setToolTip(result.linkLost ? result.savedTo + QLatin1Char('\n') + result.lostReason : result.savedTo);
    if (result.linkLost)
        showPartialImport(result);
}

// The next probe hides the caption: a partial file has to be acknowledged.
void FrmInicio::showPartialImport(const IndicatorLink::ImportResult& result)
{
    const QString text =
        m_texts
            .text("PartialImport", QStringLiteral("The connection with the indicator was lost during the import. "
                                                  "%1 records were saved in %2, but the file is partial: "
                                                  "the records sent after the loss are missing."))
            .arg(result.records)
            .arg(result.savedTo);
    QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle, withPathsElided(*this, text), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("PartialImport"));
    Keyboard::markButtons(box, m_texts);
    box.exec();
}

QString FrmInicio::chooseOtherDestination(const QString& failedPath, const QString& reason)
{
    const QString text =
        m_texts.text("SaveFailed", QStringLiteral("The records could not be saved in %1.")).arg(failedPath)
        + QStringLiteral("\n") + reason + QStringLiteral("\n\n")
        + m_texts.text("SaveElsewhere", QStringLiteral("Choose another file to keep them."));
    const QString shown = withPathsElided(*this, text);
    for (;;) {
        QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle, shown, QMessageBox::Save | QMessageBox::Discard,
                        this);
        box.setObjectName(QStringLiteral("SaveFailed"));
        box.setDefaultButton(QMessageBox::Save);
        Keyboard::markButtons(box, m_texts);
        if (box.exec() == QMessageBox::Discard)
            return {};
        ComDial->DialogTitle = AppTexts.FileDialogTitle;
        ComDial->Filter = AppTexts.FileDialogFilter;
        ComDial->FileName = AppTexts.DefaultFileName;
        ComDial->InitDir.clear();
        if (ComDial->ShowSave(this))
            return ComDial->FileName;
    }
}

void FrmInicio::TBas_Timer(const LinkMonitor::Verdict& verdict)
{
    const bool answered = verdict.answered();
    BLA_Descon->setVisible(!answered);
    lblDesconect->setVisible(!answered);
    cmdImportar->setEnabled(answered);
    if (answered && m_focusImportWhenEnabled) {
        m_focusImportWhenEnabled = false;
        // Unless the user has put the focus somewhere meanwhile.
        if (!focusWidget() || focusWidget() == this)
            cmdImportar->setFocus(Qt::OtherFocusReason);
    }
    if (!answered)
        Proceso->hide();
    m_lastAnswer = verdict.answer;
    showLinkStateCaption();
    lblDesconect->setToolTip(verdict.failure);
}

void FrmInicio::showLinkStateCaption()
{
    lblDesconect->setText(m_lastAnswer == LinkMonitor::Answer::InUse ? m_inUseCaption : m_disconnectedCaption);
}
