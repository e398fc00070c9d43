// Wiring, start-up and shutdown, language, destination file and port settings.
#include "FrmInicio.h"

#include "AppPaths.h"
#include "Declarationes.h"
#include "Discovery.h"
#include "FileDialogComponent.h"
#include "IniValues.h"
#include "PortText.h"
#include "SavedChoice.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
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

QString readSetting(const char* section, const char* key)
{
    QString value;
    ReadIniValue(QString::fromLatin1(SettingsFileName), QString::fromLatin1(section), QString::fromLatin1(key), value);
    return value;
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

bool writeSetting(const char* section, const char* key, QString value)
{
    return WriteIniValue(QString::fromLatin1(SettingsFileName), QString::fromLatin1(section), QString::fromLatin1(key),
                         value);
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
    ComBascula_->portMap().setPortsFolder(AppPaths::besideExecutable(QStringLiteral("ports")));
    wireEvents();
    TBas->start();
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
    connect(ComBascula_, &ComBascula::OnComm, this, &FrmInicio::ComBascula_OnComm);
    connect(TBas, &QTimer::timeout, this, &FrmInicio::TBas_Timer);
}

void FrmInicio::setWindowCaption(const QString& caption) { setWindowTitle(caption); }

void FrmInicio::setControlCaption(const char* control, const QString& caption)
{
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
    if (SavedChoice::isEnglish(readSetting("LANGUAGE", "Language"))) {
        AppTexts.LanguageFile = QString::fromLatin1(EnglishLanguageFile);
        optLenguage[1]->setChecked(true);
    } else {
        AppTexts.LanguageFile = QString::fromLatin1(SpanishLanguageFile);
        optLenguage[0]->setChecked(true);
    }

    ComboComPort->clear();
    ComboComPort->addItems(FindSerialPorts(*ComBascula_));

    const QString port = readSetting("SERIAL", "Port");
    const int portEntry = showFirstEntryContaining(ComboComPort, port);
    if (portEntry < 0) {
        TBas->stop();
        QMessageBox box(QMessageBox::Critical, AppTexts.ErrorTitle, AppTexts.ErrorMessage, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupError"));
        box.setInformativeText(savedPortProblem(*ComBascula_, port));
        box.exec();
        return false;
    }
    // A value that is no usable port number (none saved yet, or a stray
    // text) selects the port of the entry that contains it.
    bool isNumber = false;
    const int saved = port.toInt(&isNumber);
    const bool usable = isNumber && saved >= PortMap::FirstPort && saved <= PortMap::LastPort;
    ComBascula_->setCommPort(usable ? saved : portNumberOfText(ComboComPort->itemText(portEntry)).value_or(1));

    const QString baud = readSetting("SERIAL", "Baud");
    ComboBaud->clear();
    ComboBaud->addItems(SavedChoice::baudRates());
    showFirstEntryContaining(ComboBaud, baud);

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
    TBas->stop();
    try {
        ComBascula_->setPortOpen(false);
    } catch (const CommError&) {
    }
    m_endProgram();
}

void FrmInicio::cmdEnd_Click() { close(); }

void FrmInicio::optLenguage_Click(int index)
{
    optLenguage[0]->setEnabled(false);
    optLenguage[1]->setEnabled(false);
    const bool english = index == 1;
    AppTexts.LanguageFile = QString::fromLatin1(english ? EnglishLanguageFile : SpanishLanguageFile);
    const bool stored = writeSetting("LANGUAGE", "Language", QString::fromLatin1(english ? "ENG" : "ESP"));
    LoadLanguage(AppTexts.LanguageFile, *this);
    optLenguage[0]->setEnabled(true);
    optLenguage[1]->setEnabled(true);
    // Start-up switches too; a read-only install folder is no news then.
    if (!stored && isVisible())
        warnSettingsNotSaved();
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

void FrmInicio::runAfterProbe(std::function<void()> action) { m_afterProbe.push_back(std::move(action)); }

void FrmInicio::showLinkError(const QString& headline, const CommError& error)
{
    QMessageBox::warning(this, AppTexts.ErrorTitle, headline + QStringLiteral("\n\n") + error.message());
}

void FrmInicio::ComboComPort_Click()
{
    if (m_probing)
        return runAfterProbe([this] { ComboComPort_Click(); });
    cmdSavePortSettings->setEnabled(true);
    try {
        if (ComBascula_->PortOpen())
            ComBascula_->setPortOpen(false);
        ComBascula_->setCommPort(requirePortNumber(ComboComPort->currentText()));
    } catch (const CommError& e) {
        showLinkError(MessageText("PortRefused", QStringLiteral("This port cannot be selected.")), e);
    }
}

void FrmInicio::ComboBaud_Click()
{
    if (m_probing)
        return runAfterProbe([this] { ComboBaud_Click(); });
    cmdSavePortSettings->setEnabled(true);
    try {
        if (ComBascula_->PortOpen())
            ComBascula_->setPortOpen(false);
        ComBascula_->setSettings(lineSettingsFor(ComboBaud->currentText()));
    } catch (const CommError& e) {
        showLinkError(MessageText("BaudRefused", QStringLiteral("This baud rate cannot be used.")), e);
    }
}

void FrmInicio::cmdSavePortSettings_Click()
{
    cmdSavePortSettings->setEnabled(false);
    const bool portStored = writeSetting("SERIAL", "Port", ComboComPort->currentText().mid(3));
    const bool baudStored = writeSetting("SERIAL", "Baud", ComboBaud->currentText());
    if (portStored && baudStored)
        return;
    cmdSavePortSettings->setEnabled(true);
    warnSettingsNotSaved();
}

void FrmInicio::warnSettingsNotSaved()
{
    QMessageBox::warning(this, AppTexts.ErrorTitle,
                         MessageText("SettingsNotSaved",
                                     QStringLiteral("The settings could not be saved in %1. Check that the "
                                                    "program's folder and that file may be written to."))
                             .arg(AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))));
}
