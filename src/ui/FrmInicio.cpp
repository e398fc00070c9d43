// Wiring, start-up and shutdown, language, destination file and port settings.
#include "ui/FrmInicio.h"

#include "link/CommError.h"
#include "link/Discovery.h"
#include "link/LineSettings.h"
#include "link/NetworkPorts.h"
#include "link/PortText.h"
#include "settings/AppPaths.h"
#include "settings/Declarationes.h"
#include "settings/QtTexts.h"
#include "settings/SavedChoice.h"
#include "settings/SavedChoices.h"
#include "ui/FileDialogComponent.h"
#include "ui/Keyboard.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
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

// A saved number that no entry contains ("01", or a port above those
// listed) still names the user's port when it is there, free or held by
// another program for now: its entry, added when missing. -1 with why it
// cannot be used, when the component can tell.
int entryForSavedPort(QComboBox* box, ComBascula& com, const QString& port, QString* problem)
{
    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    if (!isNumber)
        return -1;
    int entry = box->findText(portName(number));
    if (entry < 0) {
        const PortTrial trial = tryPort(com, number);
        if (!trial.listed()) {
            *problem = trial.reason;
            return -1;
        }
        box->addItem(portName(number));
        entry = box->count() - 1;
    }
    box->setCurrentIndex(entry);
    return entry;
}

// Where the port list keeps the short line it shows beside a port.
constexpr int AdapterLineRole = Qt::UserRole + 1;

// What the system knows of an adapter, one fact a line, in the user's language.
QString adapterText(const AdapterDetails& adapter, const Messages& texts)
{
    QStringList lines;
    if (!adapter.description.isEmpty())
        lines << texts.text("PortAdapter", QStringLiteral("Adapter: %1")).arg(adapter.description);
    if (!adapter.manufacturer.isEmpty())
        lines << texts.text("PortMaker", QStringLiteral("Maker: %1")).arg(adapter.manufacturer);
    if (!adapter.serialNumber.isEmpty())
        lines << texts.text("PortSerialNumber", QStringLiteral("Serial number: %1")).arg(adapter.serialNumber);
    if (adapter.hasUsbIds())
        lines << QStringLiteral("USB ") + adapter.usbIds();
    return lines.join(QLatin1Char('\n'));
}

// Shown beside the port in the open list: the adapter's name, and its
// serial number, which tells twins apart.
QString adapterLine(const AdapterDetails& adapter)
{
    QString line = adapter.description.isEmpty() ? adapter.manufacturer : adapter.description;
    if (!adapter.serialNumber.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(%1)").arg(adapter.serialNumber);
    return line;
}

// The open port list: each port with its adapter's line after it.
class PortListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const QString line = index.data(AdapterLineRole).toString(); !line.isEmpty())
            option->text += QStringLiteral("   ") + line;
    }
};

// Keeps what identifies the adapter behind the port being saved, so that
// the next start finds it under another number. A port that leads to no
// device now (its adapter unplugged) keeps the identity saved with its
// number; nothing is written where nothing was kept.
std::optional<QString> saveAdapterOf(const PortMap& map, const QString& portText, const QString& portBefore,
                                     const Messages& texts)
{
    const std::optional<int> number = portNumberOfText(portText);
    const QString saved = SavedChoices::adapter();
    QString identity = number ? map.adapterIdentity(*number) : QString();
    if (identity.isEmpty() && number && portBefore.toInt() == *number && map.deviceToOpen(*number, nullptr).isEmpty())
        identity = saved;
    if (identity == saved)
        return std::nullopt;
    return SavedChoices::saveAdapter(identity, texts);
}

// Why start-up cannot go on: what is wrong with the saved port, then every
// other port that is there but cannot be used, each with its fix.
QString startupProblems(const QString& savedPortProblem, const QList<RejectedPort>& rejected)
{
    QStringList problems;
    if (!savedPortProblem.isEmpty())
        problems << savedPortProblem;
    for (const RejectedPort& port : rejected)
        if (!problems.contains(port.reason))
            problems << port.reason;
    return problems.join(QStringLiteral("\n\n"));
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
    ComboComPort->setItemDelegate(new PortListDelegate(ComboComPort));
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
    // A typed text confirmed with Enter, or left in the list, is a pick too;
    // one found in the list on Enter already came through `activated`.
    for (QComboBox* box : {ComboComPort, ComboBaud}) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box] { pickTypedText(box); });
        Keyboard::onFocusLeft(box, [this, box] { pickTypedText(box); });
    }
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{cmdImportar, cmdSelect, cmdSavePortSettings, cmdEnd})
        Keyboard::pressOnEnter(button);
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
        pickSettled();
    });
    connect(m_link, &IndicatorLink::choiceRefused, this, &FrmInicio::showChoiceRefused);
    connect(ComboComPort, &QComboBox::currentTextChanged, this, &FrmInicio::showPortToolTip);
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

    const PortSearch ports = m_link->findPorts();
    showPorts(ports);

    const QString port = SavedChoices::port();
    QString savedPortProblem;
    int movedTo = 0;
    const int portEntry = savedPortEntry(port, &movedTo, &savedPortProblem);
    if (portEntry < 0) {
        m_link->stopProbing();
        QMessageBox box(QMessageBox::Critical, AppTexts.ErrorTitle, AppTexts.ErrorMessage, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("StartupError"));
        box.setInformativeText(startupProblems(savedPortProblem, ports.rejected));
        Keyboard::markButtons(box, m_texts);
        box.exec();
        return false;
    }
    selectSavedPort(port, portEntry, movedTo);

    const QString savedBaud = SavedChoices::baud();
    const SavedChoice::SavedBaud baud = SavedChoice::baudForSaved(savedBaud, LineSettings::isBaudText(savedBaud));
    ComboBaud->clear();
    ComboBaud->addItems(SavedChoice::baudRates());
    // A rate the list does not offer shows as typed, no entry picked.
    ComboBaud->setCurrentIndex(ComboBaud->findText(baud.rate));
    ComboBaud->setCurrentText(baud.rate);
    if (baud.notARate)
        warnSavedBaudNotARate(savedBaud, baud.rate);
    m_acceptedPort = ComboComPort->currentText();
    m_acceptedBaud = ComboBaud->currentText();

    Origen_Datos->setText(DefaultDestinationPath());
    return true;
}

void FrmInicio::showPorts(const PortSearch& ports)
{
    ComboComPort->clear();
    ComboComPort->addItems(ports.listed);
    m_portAdapters = ports.adapters;
    // Every address the settings name is offered as it stands: start-up
    // never waits on a host.
    m_networkPorts.clear();
    for (const NetworkPorts::Entry& entry : NetworkPorts::all(m_texts))
        if (entry.address) {
            m_networkPorts.insert(entry.port, entry.text);
            portEntryOf(entry.port);
        }
    describePorts();
}

int FrmInicio::portEntryOf(int portNumber)
{
    const QString name = portName(portNumber);
    int entry = 0;
    for (; entry < ComboComPort->count(); ++entry) {
        const QString item = ComboComPort->itemText(entry);
        if (item == name)
            return entry;
        if (portNumberOfText(item).value_or(0) > portNumber)
            break;
    }
    ComboComPort->insertItem(entry, name);
    return entry;
}

void FrmInicio::showPortToolTip()
{
    const int entry = ComboComPort->currentIndex();
    const bool shown = entry >= 0 && ComboComPort->itemText(entry) == ComboComPort->currentText();
    ComboComPort->setToolTip(shown ? ComboComPort->itemData(entry, Qt::ToolTipRole).toString() : QString());
}

int FrmInicio::savedPortEntry(const QString& port, int* movedTo, QString* problem)
{
    *movedTo = acceptMovedAdapter(port);
    if (const int moved = *movedTo > 0 ? ComboComPort->findText(portName(*movedTo)) : -1; moved >= 0) {
        ComboComPort->setCurrentIndex(moved);
        return moved;
    }
    *movedTo = 0;
    const int entry = showFirstEntryContaining(ComboComPort, port);
    return entry >= 0 ? entry : entryForSavedPort(ComboComPort, m_link->com(), port, problem);
}

void FrmInicio::selectSavedPort(const QString& port, int portEntry, int movedTo)
{
    // A value that is no usable port number (none saved yet, or a stray
    // text) selects the port of the entry that contains it.
    bool isNumber = false;
    const int saved = port.toInt(&isNumber);
    const bool usable = isNumber && saved >= PortMap::FirstPort && saved <= PortMap::LastPort;
    m_link->selectPort(usable && movedTo <= 0 ? portName(saved) : ComboComPort->itemText(portEntry));
    // The choice differs from the saved one: the next Save stores it.
    if (movedTo > 0)
        cmdSavePortSettings->setEnabled(true);
}

int FrmInicio::acceptMovedAdapter(const QString& savedPort)
{
    bool isNumber = false;
    const int saved = savedPort.toInt(&isNumber);
    if (!isNumber || ComboComPort->findText(portName(saved)) >= 0)
        return 0;
    const auto moved = findMovedAdapter(m_link->com(), saved, SavedChoices::adapter());
    if (!moved || ComboComPort->findText(portName(moved->to)) < 0)
        return 0;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    m_texts.text("AdapterMoved", QStringLiteral("The adapter of %1 is now %2. Use %2?"))
                        .arg(portName(moved->from), portName(moved->to)),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("AdapterMoved"));
    box.setInformativeText(adapterText(moved->adapter, m_texts));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    Keyboard::markButtons(box, m_texts);
    return box.exec() == QMessageBox::Yes ? moved->to : 0;
}

void FrmInicio::describePorts()
{
    for (int i = 0; i < ComboComPort->count(); ++i) {
        const int number = portNumberOfText(ComboComPort->itemText(i)).value_or(0);
        // An address wins over a local device of the same number, as when opening.
        if (const auto address = m_networkPorts.constFind(number); address != m_networkPorts.cend()) {
            ComboComPort->setItemData(i, *address, Qt::ToolTipRole);
            ComboComPort->setItemData(i, *address, AdapterLineRole);
            continue;
        }
        const AdapterDetails adapter = m_portAdapters.value(number);
        ComboComPort->setItemData(i, adapterText(adapter, m_texts), Qt::ToolTipRole);
        ComboComPort->setItemData(i, adapterLine(adapter), AdapterLineRole);
    }
    // The list shows each adapter beside its port: wide enough for the longest.
    ComboComPort->view()->setMinimumWidth(ComboComPort->view()->sizeHintForColumn(0));
    showPortToolTip();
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
    m_texts = Messages::ofLanguageFile(AppTexts.LanguageFile);
    m_link->setMessages(m_texts);
    const auto notSaved =
        SavedChoices::saveLanguage(english ? SavedChoices::Language::English : SavedChoices::Language::Spanish,
                                   m_texts);
    LoadLanguage(AppTexts.LanguageFile, *this);
    m_inUseCaption = m_texts.text("PortInUse", QStringLiteral("Port in use"));
    showLinkStateCaption();
    describePorts();
    QtTexts::use(english, m_texts);
    optLenguage[0]->setEnabled(true);
    optLenguage[1]->setEnabled(true);
    // Start-up switches too; a read-only install folder is no news then.
    if (notSaved && isVisible())
        warnSettingsNotSaved(*notSaved);
}

void FrmInicio::cmdSelect_Click()
{
    // A text left in a list is answered before the dialog, not over it.
    pickTypedText(ComboComPort);
    pickTypedText(ComboBaud);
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
    QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle, headline + QStringLiteral("\n\n") + reason,
                    QMessageBox::Ok, this);
    Keyboard::markButtons(box, m_texts);
    box.exec();
}

void FrmInicio::ComboComPort_Click()
{
    cmdSavePortSettings->setEnabled(true);
    m_handedPort = ComboComPort->currentText();
    ++m_picksAwaited;
    m_link->selectPort(m_handedPort);
}

void FrmInicio::ComboBaud_Click()
{
    cmdSavePortSettings->setEnabled(true);
    m_handedBaud = ComboBaud->currentText();
    ++m_picksAwaited;
    m_link->selectBaud(m_handedBaud);
}

void FrmInicio::pickTypedText(QComboBox* box)
{
    const bool port = box == ComboComPort;
    const QString text = box->currentText();
    // Enter and then leaving the box, or a refusal that put the accepted
    // text back, make no second pick.
    if (!box->isEnabled() || text == (port ? m_acceptedPort : m_acceptedBaud)
        || text == (port ? m_handedPort : m_handedBaud))
        return;
    if (port)
        ComboComPort_Click();
    else
        ComboBaud_Click();
}

void FrmInicio::afterTypedPicks(bool& wanted)
{
    wanted = true;
    // Held while the texts are looked at, so that a first pick taken at once
    // does not run what waits before the second is made.
    ++m_picksAwaited;
    pickTypedText(ComboComPort);
    pickTypedText(ComboBaud);
    pickSettled();
}

// A pick was taken or refused (a refusal has dropped what waited for it).
void FrmInicio::pickSettled()
{
    // Picks made before the window was shown settle too; none waits for them.
    m_picksAwaited = qMax(0, m_picksAwaited - 1);
    if (m_picksAwaited > 0)
        return;
    if (std::exchange(m_saveAfterPicks, false))
        saveChoices();
    if (std::exchange(m_importAfterPicks, false))
        m_link->import(Origen_Datos->text());
}

void FrmInicio::showChoiceRefused(IndicatorLink::Choice choice, const QString& reason)
{
    // What was pressed after the text was typed was meant for that text.
    m_importAfterPicks = false;
    m_saveAfterPicks = false;
    // The probe and the import read the boxes: a refused text left there
    // would be used by them.
    const bool port = choice == IndicatorLink::Choice::Port;
    (port ? m_handedPort : m_handedBaud) = port ? m_acceptedPort : m_acceptedBaud;
    (port ? ComboComPort : ComboBaud)->setCurrentText(port ? m_acceptedPort : m_acceptedBaud);
    pickSettled();
    if (port)
        showLinkError(m_texts.text("PortRefused", QStringLiteral("This port cannot be selected.")), reason);
    else
        showLinkError(m_texts.text("BaudRefused", QStringLiteral("This baud rate cannot be used.")), reason);
}

void FrmInicio::cmdSavePortSettings_Click() { afterTypedPicks(m_saveAfterPicks); }

void FrmInicio::saveChoices()
{
    cmdSavePortSettings->setEnabled(false);
    // Both are written whichever failed, as they stand in the lists; an
    // address that found no place leaves the saved port as it was.
    const QString portBefore = SavedChoices::port();
    QString portText = ComboComPort->currentText();
    const auto addressNotSaved = saveTypedAddress(&portText);
    const auto portNotSaved =
        addressNotSaved ? addressNotSaved : SavedChoices::savePort(portNumberText(portText), m_texts);
    const auto baudNotSaved = SavedChoices::saveBaud(ComboBaud->currentText(), m_texts);
    const auto adapterNotSaved =
        addressNotSaved ? std::nullopt : saveAdapterOf(m_link->com().portMap(), portText, portBefore, m_texts);
    if (!portNotSaved && !baudNotSaved && !adapterNotSaved)
        return;
    cmdSavePortSettings->setEnabled(true);
    warnSettingsNotSaved(portNotSaved ? *portNotSaved : baudNotSaved ? *baudNotSaved : *adapterNotSaved);
}

std::optional<QString> FrmInicio::saveTypedAddress(QString* portText)
{
    // Only a text the link took reaches here: it is an address when it looks like one.
    if (!NetworkAddress::looksLikeOne(*portText))
        return std::nullopt;
    const auto address = NetworkAddress::parse(*portText);
    if (!address)
        return std::nullopt;
    const PortMap& map = m_link->com().portMap();
    const QMap<int, QString> local = map.mapping();
    const auto isLocalPort = [&](int n) {
        // A number the ports folder had keeps belonging to its device, gone or not.
        return local.contains(n) || !map.goneEntry(n).isEmpty() || m_portAdapters.contains(n)
               || ComboComPort->findText(portName(n)) >= 0;
    };
    QString why;
    const int number = NetworkPorts::save(*address, isLocalPort, m_texts, &why);
    if (number == 0)
        return why;
    // The box names the port by its number from now on, as the next start will.
    m_networkPorts.insert(number, NetworkPorts::lookup(number, m_texts).value_or(NetworkPorts::Entry{}).text);
    *portText = portName(number);
    const int entry = portEntryOf(number);
    m_acceptedPort = *portText;
    m_handedPort = *portText;
    ComboComPort->setCurrentIndex(entry);
    describePorts();
    return std::nullopt;
}

void FrmInicio::warnSettingsNotSaved(const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle,
                    m_texts.text("SettingsNotSaved",
                                 QStringLiteral("The settings could not be saved in %1. Check that the "
                                                "program's folder and that file may be written to."))
                            .arg(QDir::toNativeSeparators(
                                AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))))
                        + QStringLiteral("\n") + reason,
                    QMessageBox::Ok, this);
    Keyboard::markButtons(box, m_texts);
    box.exec();
}

void FrmInicio::warnSavedBaudNotARate(const QString& saved, const QString& shown)
{
    QMessageBox box(QMessageBox::Warning, AppTexts.ErrorTitle,
                    m_texts
                        .text("SavedBaudNotRate",
                              QStringLiteral("The saved baud rate \"%1\" (Baud in %2) is not a baud rate. %3 is "
                                             "shown instead: choose the indicator's rate and press Save."))
                        .arg(saved,
                             QDir::toNativeSeparators(
                                 AppPaths::besideExecutable(QString::fromLatin1(SettingsFileName))),
                             shown),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SavedBaudNotRate"));
    Keyboard::markButtons(box, m_texts);
    box.exec();
}
