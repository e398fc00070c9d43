// The window's controls: containers, places, sizes, stacking, fonts, captions
// and initial states. Within each container the controls are created from the
// bottom of the stack up, since a later sibling lies above an earlier one.
#include "ui/FileDialogComponent.h"
#include "ui/FrmInicio.h"
#include "ui/PathText.h"
#include "ui/UiMetrics.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Every control is built this way: a child of `parent` (the window or a frame), with its object
// name, place and font fixed at creation.
template <typename W, typename Parent> W* make(Parent* parent, const char* name, QRect geometry, const QFont& font)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    w->setFont(font);
    return w;
}

// Pictures take no font because they show no text. The pixmap sits centred in the label's
// rectangle.
QLabel* makePicture(QWidget* parent, const char* name, QRect geometry, const QString& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setPixmap(QPixmap(picture));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The list starts with no entries; `text` shows only in the edit field.
QComboBox* makeCombo(QWidget* parent, const char* name, QRect geometry, const QFont& font, const QString& text)
{
    auto* combo = make<QComboBox>(parent, name, geometry, font);
    combo->setEditable(true);
    // What the user types is a choice, not a new entry of the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setEditText(text);
    return combo;
}

// The template parameter lets PathLabel, which paints its own text, get the same setup as a plain
// label. Top alignment is always added, so wrapped text starts at the top. Plain text format means
// a caption containing markup is shown as it is written.
template <typename Label = QLabel>
Label* makeLabel(QWidget* parent, const char* name, QRect geometry, const QFont& font, const QString& text,
                 Qt::Alignment alignment)
{
    auto* label = make<Label>(parent, name, geometry, font);
    label->setText(text);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Two sizes let Qt pick the closer one: base "app" adds ":/pictures/app-16.png" and
// ":/pictures/app-32.png".
QIcon iconOf(const char* base)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/%1-16.png").arg(QLatin1String(base)), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pictures/%1-32.png").arg(QLatin1String(base)), QSize(32, 32));
    return icon;
}

// The fonts of the design: the window's own, and three bold sizes.
QFont windowFont() { return uiFont(12); }
QFont smallFont() { return uiBoldFont(8.25); }
QFont mediumFont() { return uiBoldFont(9.75); }
QFont largeFont() { return uiBoldFont(12); }

} // namespace

// The window cannot be resized. The link is a QObject child of the window and is deleted with it.
// setFocusOrder must come last because it touches every control built before it.
void FrmInicio::buildControls()
{
    setWindowTitle(QStringLiteral("text1"));
    setWindowIcon(iconOf("app"));
    setFont(windowFont());
    setFixedSize(twipsToPixels(10815), twipsToPixels(7395));

    buildFileFrame();
    m_link = new IndicatorLink(this);
    m_link->setObjectName(QStringLiteral("IndicatorLink"));
    buildImportFrame();
    buildConfigFrame();
    buildLanguageFrame();
    // Created after all the frames, so it stacks above them.
    cmdEnd = make<QPushButton>(this, "cmdEnd", twipsRect(8160, 600, 1845, 720), largeFont());
    cmdEnd->setText(QStringLiteral("cmd3"));
    setFocusOrder();
}

void FrmInicio::buildFileFrame()
{
    fraFile = make<QGroupBox>(this, "fraFile", twipsRect(480, 1680, 9735, 1215), mediumFont());
    fraFile->setTitle(QStringLiteral("text4"));
    Origen_Datos = make<QLineEdit>(fraFile, "Origen_Datos", twipsRect(240, 480, 6510, 405), smallFont());
    Origen_Datos->setText(QStringLiteral("Pesades"));
    // The file dialog component is given no place or font; it only needs to be owned by the frame.
    ComDial = new FileDialogComponent(fraFile);
    ComDial->setObjectName(QStringLiteral("ComDial"));
    cmdSelect = make<QToolButton>(fraFile, "cmdSelect", twipsRect(7680, 360, 1845, 720), smallFont());
    cmdSelect->setText(QStringLiteral("cmd2"));
    cmdSelect->setIcon(iconOf("folder"));
    cmdSelect->setIconSize(QSize(16, 16));
    cmdSelect->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// Bottom-up order here: picture, warning picture, warning label, Proceso, then the button. Proceso
// spans 2040 to 7515 across, which covers both the warning picture (3480 to 3960) and the label
// (2550 to 4935). TBas_Timer shows those two when a probe gets no answer, and lockForImport shows
// Proceso.
void FrmInicio::buildImportFrame()
{
    fraOrveta = make<QGroupBox>(this, "fraOrveta", twipsRect(480, 3240, 9735, 1935), mediumFont());
    fraOrveta->setTitle(QStringLiteral("text2"));
    Image1 =
        makePicture(fraOrveta, "Image1", twipsRect(120, 240, 1700, 1380), QStringLiteral(":/pictures/indicator.png"));
    // The picture is stretched to fill the whole rectangle rather than centred at its own size.
    Image1->setScaledContents(true);
    BLA_Descon = makePicture(fraOrveta, "BLA_Descon", twipsRect(3480, 360, 480, 480),
                             QStringLiteral(":/pictures/warning-32.png"));
    BLA_Descon->hide();
    lblDesconect = makeLabel(fraOrveta, "lblDesconect", twipsRect(2550, 840, 2385, 300), largeFont(),
                             QStringLiteral("lbl3"), Qt::AlignHCenter);
    lblDesconect->hide();
    // A long destination shows over the lines the status has.
    Proceso = makeLabel<PathLabel>(fraOrveta, "Proceso", twipsRect(2040, 240, 5475, 1380), mediumFont(), QString(),
                                   Qt::AlignHCenter);
    // It covers the disconnected picture and label while it shows.
    Proceso->setAutoFillBackground(true);
    Proceso->hide();
    cmdImportar = make<QPushButton>(fraOrveta, "cmdImportar", twipsRect(7680, 360, 1845, 720), largeFont());
    cmdImportar->setText(QStringLiteral("cmd1"));
}

// Save starts disabled.
void FrmInicio::buildConfigFrame()
{
    fraConfig = make<QGroupBox>(this, "fraConfig", twipsRect(480, 5520, 9735, 1695), mediumFont());
    fraConfig->setTitle(QStringLiteral("text3"));
    lblSerialPort = makeLabel(fraConfig, "lblSerialPort", twipsRect(120, 600, 3375, 375), mediumFont(),
                              QStringLiteral("lbl1"), Qt::AlignRight);
    lblBaud = makeLabel(fraConfig, "lblBaud", twipsRect(120, 1080, 3375, 375), mediumFont(), QStringLiteral("lbl2"),
                        Qt::AlignRight);
    ComboComPort =
        makeCombo(fraConfig, "ComboComPort", twipsRect(3600, 480, 1335, 420), windowFont(), QStringLiteral("COM1"));
    cmdSavePortSettings =
        make<QPushButton>(fraConfig, "cmdSavePortSettings", twipsRect(7680, 480, 1845, 720), largeFont());
    cmdSavePortSettings->setText(QStringLiteral("cmd4"));
    cmdSavePortSettings->setEnabled(false);

    // It belongs to the window and lies above the frame it shows in.
    ComboBaud = makeCombo(this, "ComboBaud", twipsRect(4080, 6480, 1335, 420), windowFont(), QStringLiteral("115200"));
    // A label's access key puts the keyboard in its list.
    lblSerialPort->setBuddy(ComboComPort);
    // Both buddies are set after both lists exist.
    lblBaud->setBuddy(ComboBaud);
}

// The two buttons share one object name and are told apart by their array slot and the "index"
// property. As siblings in Frame1 they exclude each other.
void FrmInicio::buildLanguageFrame()
{
    Frame1 = make<QGroupBox>(this, "Frame1", twipsRect(480, 240, 4455, 1095), windowFont());
    optLenguage[0] = make<QRadioButton>(Frame1, "optLenguage", twipsRect(840, 500, 1695, 300), smallFont());
    // Their access keys are fixed like their captions: no language file
    // may give its own captions these letters.
    optLenguage[0]->setText(QStringLiteral("Españ&ol"));
    Picture1 =
        makePicture(Frame1, "Picture1", twipsRect(240, 400, 480, 480), QStringLiteral(":/pictures/flag-es-32.png"));
    // It starts at 2400, before optLenguage[0] ends at 840 + 1695 = 2535, so this later sibling
    // lies over that button's last 135.
    Picture2 =
        makePicture(Frame1, "Picture2", twipsRect(2400, 400, 480, 480), QStringLiteral(":/pictures/flag-uk-32.png"));
    optLenguage[1] = make<QRadioButton>(Frame1, "optLenguage", twipsRect(3000, 500, 1095, 300), smallFont());
    optLenguage[1]->setText(QStringLiteral("E&nglish"));
    for (int i = 0; i < 2; ++i)
        optLenguage[i]->setProperty("index", i);
}

// Order matters here: focus policies are set first, then the Tab chain, then the starting focus on
// the destination field.
void FrmInicio::setFocusOrder()
{
    // Frames, labels and pictures never take the focus.
    for (QWidget* w :
         std::initializer_list<QWidget*>{fraFile, fraOrveta, fraConfig, Frame1, Image1, BLA_Descon, lblDesconect,
                                         Proceso, lblSerialPort, lblBaud, Picture1, Picture2})
        w->setFocusPolicy(Qt::NoFocus);
    QWidget* const order[] = {Origen_Datos,   cmdSelect,      cmdImportar,         ComboComPort, ComboBaud,
                              optLenguage[0], optLenguage[1], cmdSavePortSettings, cmdEnd};
    // Nine controls give eight links, each binding a control to the next. Checking i + 1 keeps the
    // last control from being paired with a slot past the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    Origen_Datos->setFocus();
}
