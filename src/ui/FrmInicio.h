#pragma once

#include "link/IndicatorLink.h"
#include "link/PortAdapters.h"
#include "settings/LoadLanguage.h"
#include "settings/Messages.h"

#include <QMap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QRadioButton;
class PathLabel;
class FileDialogComponent;

// The one window: its controls, the dialogs, and one handler per wired
// event. The handlers hand the work to the settings and to the indicator
// link, and show what those report.
class FrmInicio : public QWidget, public LanguageView {
    Q_OBJECT

public:
    explicit FrmInicio(QWidget* parent = nullptr);
    ~FrmInicio() override;

    // Brings the program into its working state before the window is shown.
    // False when it cannot start (the user has been told why).
    bool Form_Load();

    // How the program ends; tests replace it to stay alive.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    IndicatorLink& link() { return *m_link; }
    ComBascula& comBascula() { return m_link->com(); }

    // LanguageView
    void setWindowCaption(const QString& caption) override;
    void setControlCaption(const char* control, const QString& caption) override;
    void setDestinationPath(const QString& path) override;

    // Handlers, one per wired event.
    void Form_QueryUnload();
    void cmdEnd_Click();
    void cmdSavePortSettings_Click();
    void ComboComPort_Click();
    void ComboBaud_Click();
    void optLenguage_Click(int index);
    void cmdSelect_Click();
    void cmdImportar_Click();
    void ComBascula_OnComm(qint64 receivedBytes);
    void TBas_Timer(const LinkMonitor::Verdict& verdict);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    void buildFileFrame();
    void buildImportFrame();
    void buildConfigFrame();
    void buildLanguageFrame();
    void setFocusOrder();
    void wireEvents();
    std::array<QWidget*, 8> importLockOrder() const;
    void lockForImport();
    void unlockAfterImport();
    void showImportResult(const IndicatorLink::ImportResult& result);
    void showPartialImport(const IndicatorLink::ImportResult& result);
    // Another file for a reply that could not be saved; empty when the user drops it.
    QString chooseOtherDestination(const QString& failedPath, const QString& reason);
    void showChoiceRefused(IndicatorLink::Choice choice, const QString& reason);
    // A text typed in a list counts as picked once the user is done with it.
    void pickTypedText(QComboBox* box);
    // Import and Save take the typed texts first, and only when the
    // component accepts them.
    void afterTypedPicks(bool& wanted);
    void pickSettled();
    void saveChoices();
    void showLinkError(const QString& headline, const QString& reason);
    void warnSettingsNotSaved(const QString& reason);
    void warnSavedBaudNotARate(const QString& saved, const QString& shown);
    void showLinkStateCaption();
    void showPorts(const PortSearch& ports);
    // The entry of COMn, put in its place in the list when missing.
    int portEntryOf(int portNumber);
    // The box tells what stands behind the port it shows.
    void showPortToolTip();
    // A typed network address being saved gets a number of its own in the
    // settings file: "COMn" then, or nothing with the reason it was not kept.
    std::optional<QString> saveTypedAddress(QString* portText);
    // The entry of the saved port, shown; -1 with why when there is none.
    // `movedTo` is the adapter's new port when the user took it, else 0.
    int savedPortEntry(const QString& port, int* movedTo, QString* problem);
    // Hands the saved port (or the entry's) to the link.
    void selectSavedPort(const QString& port, int portEntry, int movedTo);
    // Each port entry with what the system knows of its adapter, in the
    // current language.
    void describePorts();
    // The saved port is missing and its adapter is behind another number:
    // that number when the user agrees to use it, else 0.
    int acceptMovedAdapter(const QString& savedPort);

    // Controls, named as the user's documentation and the tests know them.
    QPushButton* cmdEnd;
    QGroupBox* Frame1;
    QRadioButton* optLenguage[2];
    QLabel* Picture2;
    QLabel* Picture1;
    QComboBox* ComboBaud;
    QGroupBox* fraConfig;
    QPushButton* cmdSavePortSettings;
    QComboBox* ComboComPort;
    QLabel* lblBaud;
    QLabel* lblSerialPort;
    QGroupBox* fraOrveta;
    QPushButton* cmdImportar;
    PathLabel* Proceso;
    QLabel* lblDesconect;
    QLabel* BLA_Descon;
    QLabel* Image1;
    QGroupBox* fraFile;
    QToolButton* cmdSelect;
    FileDialogComponent* ComDial;
    QLineEdit* Origen_Datos;

    // The serial component ComBascula and the probe timer TBas live in it.
    IndicatorLink* m_link;
    // What the boxes go back to after a refused pick.
    QString m_acceptedPort;
    QString m_acceptedBaud;
    // The last texts handed over as picks, taken or still waiting for the port.
    QString m_handedPort;
    QString m_handedBaud;
    int m_picksAwaited = 0;
    bool m_importAfterPicks = false;
    bool m_saveAfterPicks = false;
    // An import took the focus away with its lock: it goes back to Import
    // once a probe enables the button again.
    bool m_focusImportWhenEnabled = false;
    std::function<void()> m_endProgram;
    // The disconnected label names the state the last probe found, in the
    // current language: nobody answers, or another program holds the port.
    LinkMonitor::Answer m_lastAnswer = LinkMonitor::Answer::NoPort;
    QString m_disconnectedCaption;
    QString m_inUseCaption;
    // The language file's messages, for every box and caption the window words.
    Messages m_texts;
    QMap<int, AdapterDetails> m_portAdapters;
    // The address behind each port number that stands for one.
    QMap<int, QString> m_networkPorts;
};
