#pragma once

#include "ComBascula.h"
#include "LoadLanguage.h"
#include "ReceiveAccumulator.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QRadioButton;
class QTimer;
class FileDialogComponent;

// The one window. It holds the controls and wires their events to the
// settings and link logic; it keeps no logic of its own beyond that.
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

    ComBascula& comBascula() { return *ComBascula_; }
    ReceiveAccumulator& receiver() { return m_rx; }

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
    void ComBascula_OnComm();
    void TBas_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void wireEvents();
    void setLocked(bool locked);
    void showConnected(bool answered);
    void runAfterProbe(std::function<void()> action);
    void reportImport(const QString& path, bool linkLost, const QString& lostReason);
    // Another file for a reply that could not be saved; empty when the user drops it.
    QString chooseOtherDestination(const QString& failedPath, const QString& reason);
    void showLinkError(const QString& headline, const CommError& error);
    void warnSettingsNotSaved();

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
    QTimer* TBas;
    QGroupBox* fraOrveta;
    QPushButton* cmdImportar;
    QLabel* Proceso;
    QLabel* lblDesconect;
    QLabel* BLA_Descon;
    QLabel* Image1;
    ComBascula* ComBascula_;
    QGroupBox* fraFile;
    QToolButton* cmdSelect;
    FileDialogComponent* ComDial;
    QLineEdit* Origen_Datos;

    ReceiveAccumulator m_rx;
    // The port is in use by a probe: imports and picks wait for its end.
    bool m_probing = false;
    bool m_importQueued = false;
    std::vector<std::function<void()>> m_afterProbe;
    std::function<void()> m_endProgram;
};
