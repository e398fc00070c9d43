// Wiring, start-up and shutdown, language, destination file and port settings.
#include "ui/FrmInicio.h"

#include "link/CommError.h"
#include "link/PortText.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/QtTexts.h"
#include "settings/SavedChoice.h"
#include "settings/SavedChoices.h"
#include "ui/FileDialogComponent.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace {

// Shows the entries one after the other from the first and stops at the
// first that contains `value`: its index, or -1 with the last one shown.
int showFirstEntryContaining(QComboBox* box, const QString& value)
{
    for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        if (SavedChoice::entryContains(box->itemText(i), value))
            return i;
    }
    return -1;
}

// Why the saved port cannot be used, in the port component's words: the
// device its number now stands for and what is wrong with it, or that
// nothing claims the number. Empty for a value that names no port.
QString savedPortProblem(ComBascula& com, const QString& port)
{
    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    if (!isNumber)
        return {};
    try {
        com.setCommPort(number);
        com.setPortOpen(true);
        com.setPortOpen(false);
    } catch (const CommError& e) {
        return e.message();
    }
    return {};
}

} // namespace

FrmInicio::FrmInicio(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmInicio"));
    // Ends at once, whatever runs: nothing is saved at shutdown and the port
    // has been closed already.
    m_endProgram = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    buildControls();
    m_link->com().portMap().setPortsFolder(AppPaths::besideExecutable(QStringLiteral("ports")));
    m_link->setLineChoice([this] {
        return IndicatorLink::LineChoice{ComboComPort->currentText(), ComboBaud->currentText()};
    });
    m_link->setDestinationChooser([this](const QString& failedPath, const QString& reason) {
        return chooseOtherDestination(failedPath, reason);
    });
    wireEvents();
    m_link->startProbing();
}

FrmInicio::~FrmInicio() = default;

void FrmInicio::wireEvents()
{
    connect(cmdEnd, &QPushButton::clicked, this, &FrmInicio::cmdEnd_Click);
    connect(cmdSavePortSettings, &QPushButton::clicked, this, &FrmInicio::cmdSavePortSettings_Click);
    // `activated` comes from the user's pick only, never from text set by the program.
    connect(ComboComPort, &QComboBox::activated, this, &FrmInicio::ComboComPort_Click);
    connect(ComboBaud, &QComboBox::activated, this, &FrmInicio::ComboBaud_Click);
    // A typed text confirmed with Enter is a pick too; one found in the list
    // already comes through `activated`.
    connect(ComboComPort->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (ComboComPort->findText(ComboComPort->currentText()) < 0)
            ComboComPort_Click();
    });
    connect(ComboBaud->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (ComboBaud->findText(ComboBaud->currentText()) < 0)
            ComboBaud_Click();
    });
    for (int i = 0; i < 2; ++i)
        connect(optLenguage[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                optLenguage_Click(i);
        });
    connect(cmdSelect, &QToolButton::clicked, this, &FrmInicio::cmdSelect_Click);
    connect(cmdImportar, &QPushButton::clicked, this, &FrmInicio::cmdImportar_Click);
    connect(m_link, &IndicatorLink::importProgress, this, &FrmInicio::ComBascula_OnComm);
    connect(m_link, &IndicatorLink::probed, this, &FrmInicio::TBas_Timer);
    connect(m_link, &IndicatorLink::importStarted, this, &FrmInicio::lockForImport);
    connect(m_link, &IndicatorLink::importFinished, this, &FrmInicio::showImportResult);
    connect(m_link, &IndicatorLink::importEnded, this, &FrmInicio::unlockAfterImport);
    connect(m_link, &IndicatorLink::choiceAccepted, this, [this](IndicatorLink::Choice choice, const QString& text) {
        (choice == IndicatorLink::Choice::Port ? m_acceptedPort : m_acceptedBaud) = text;
    });
    connect(m_link, &IndicatorLink::choiceRefused, this, &FrmInicio::showChoiceRefused);
}

void FrmInicio::setWindowCaption(const QString& caption) { setWindowTitle(caption); }

void FrmInicio::setControlCaption(const char* control, const QString& caption)
{
    if (qstrcmp(control, "lblDesconect") == 0) {
        m_disconnectedCaption = caption;
        showLinkStateCaption();
        return;
    }
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(control));
    if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(caption);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(caption);
}

void FrmInicio::setDestinationPath(const QString& path) { Origen_Datos->setText(path); }

bool FrmInicio::Form_Load()
{
    if (SavedChoices::language() == SavedChoices::Language::English) {
        AppTexts.LanguageFile = QString::fromLatin1(EnglishLanguageFile);
        optLenguage[1]->setChecked(true);
    } else {
        AppTexts.LanguageFile = QString::fromLatin1(SpanishLanguageFile);
        optLenguage[0]->setChecked(true);
    }

    ComboComPort->clear();
    ComboComPort->addItems(m_link->findPorts());

    const QString port = SavedChoices::port();
    const int portEntry = showFirstEntryContaining(ComboComPort, port);
    if (portEntry < 0) {
        m_link->stopProbing();
        QMessageBox box(QMessageBox::Critical, AppTexts.ErrorTitle, AppTexts.ErrorMessage, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupError"));
        box.setInformativeText(savedPortProblem(m_link->com(), port));
        box.exec();
        return false;
    }
    // A value that is no usable port number (none saved yet, or a stray
    // text) selects the port of the entry that contains it.
    bool isNumber = false;
    const int saved = port.toInt(&isNumber);
    const bool usable = isNumber && saved >= PortMap::FirstPort && saved <= PortMap::LastPort;
    m_link->selectPort(usable ? portName(saved) : ComboComPort->itemText(portEntry));

    const QString baud = SavedChoices::baud();
    ComboBaud->clear();
    ComboBaud->addItems(SavedChoice::baudRates());
    showFirstEntryContaining(ComboBaud, baud);
    m_acceptedPort = ComboComPort->currentText();
    m_acceptedBaud = ComboBaud->currentText();

    Origen_Datos->setText(DefaultDestinationPath());
    return true;
}

void FrmInicio::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_QueryUnload();
}

void FrmInicio::Form_QueryUnload()
{
    m_link->shutDown();
    m_endProgram();
}

void FrmInicio::cmdEnd_Click() { close(); }

void FrmInicio::optLenguage_Click(int index)
{
    optLenguage[0]->setEnabled(false);
    optLenguage[1]->setEnabled(false);
    const bool english = index == 1;
    AppTexts.LanguageFile = QString::fromLatin1(english ? EnglishLanguageFile : SpanishLanguageFile);
    const auto notSaved =
        SavedChoices::saveLanguage(english ? SavedChoices::Language::English : SavedChoices::Language::Spanish);
    LoadLanguage(AppTexts.LanguageFile, *this);
    m_inUseCaption = MessageText("PortInUse", QStringLiteral("Port in use"));
    showLinkStateCaption();
    QtTexts::use(english);
    optLenguage[0]->setEnabled(true);
    optLenguage[1]->setEnabled(true);
    // Start-up switches too; a read-only install folder is no news then.
    if (notSaved && isVisible())
        warnSettingsNotSaved(*notSaved);
}

void FrmInicio::cmdSelect_Click()
{
    ComDial->DialogTitle = AppTexts.FileDialogTitle;
    ComDial->Filter = AppTexts.FileDialogFilter;
    ComDial->FileName = AppTexts.DefaultFileName;
    ComDial->InitDir = QFileInfo(Origen_Datos->text()).absolutePath();
    // A cancelled dialog keeps the destination the user had.
    if (ComDial->ShowOpen(this))
        Origen_Datos->setText(ComDial->FileName);
}

void FrmInicio::showLinkError(const QString& headline, const QString& reason)
{
    QMessageBox::warning(this, AppTexts.ErrorTitle, headline + QStringLiteral("\n\n") + reason);
}

void FrmInicio::ComboComPort_Click()
{
    cmdSavePortSettings->setEnabled(true);
    m_link->selectPort(ComboComPort->currentText());
}

void FrmInicio::ComboBaud_Click()
{
    cmdSavePortSettings->setEnabled(true);
    m_link->selectBaud(ComboBaud->currentText());
}

void FrmInicio::showChoiceRefused(IndicatorLink::Choice choice, const QString& reason)
{
    // The probe and the import read the boxes: a refused text left there
    // would be used by them.
    if (choice == IndicatorLink::Choice::Port) {
        ComboComPort->setCurrentText(m_acceptedPort);
        showLinkError(MessageText("PortRefused", QStringLiteral("This port cannot be selected.")), reason);
    } else {
        ComboBaud->setCurrentText(m_acceptedBaud);
        showLinkError(MessageText("BaudRefused", QStringLiteral("This baud rate cannot be used.")), reason);
    }
}

void FrmInicio::cmdSavePortSettings_Click()
{
    cmdSavePortSettings->setEnabled(false);
    // Both are written whichever failed, as they stand in the lists.
    const auto portNotSaved = SavedChoices::savePort(portNumberText(ComboComPort->currentText()));
    const auto baudNotSaved = SavedChoices::saveBaud(ComboBaud->currentText());
    if (!portNotSaved && !baudNotSaved)
        return;
    cmdSavePortSettings->setEnabled(true);
    warnSettingsNotSaved(portNotSaved ? *portNotSaved : *baudNotSaved);
}

void FrmInicio::warnSettingsNotSaved(const QString& reason)
{
    QMessageBox::warning(this, AppTexts.ErrorTitle,
                         MessageText("SettingsNotSaved",
                                     QStringLiteral("The settings could not be saved in %1. Check that the "
                                                    "program's folder and that file may be written to."))
                                 .arg(QDir::toNativeSeparators(
                                     AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))))
                             + QStringLiteral("\n") + reason);
}
