// The adapters behind the window's ports: each entry names its adapter, Save
// keeps what identifies it, and an adapter that came back under another
// number is offered there at the next start.
#include "settings/IniValues.h"
#include "LanguageText.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include <map>

namespace {

const AdapterDetails Ftdi{"FT232R USB UART", "FTDI", "A1234567", 0x0403, 0x6001};

// What the system would report of the pseudo-terminal behind `indicator`.
SystemPort systemPort(const sim::Indicator& indicator, const AdapterDetails& adapter)
{
    return SystemPort{indicator.slavePath().mid(QStringLiteral("/dev/").size()), adapter};
}

QString setting(const char* key)
{
    QString value;
    ReadIniValue(QStringLiteral("DB_ORVETA.ini"), QStringLiteral("SERIAL"), QLatin1String(key), value);
    return value;
}

// Answers each modal message box the start-up shows, by its name, and keeps
// what each said, in order.
class BoxAnswers {
public:
    struct Seen {
        QString name;
        QString text;
        QString informativeText;
        QStringList buttons;
    };

    explicit BoxAnswers(std::map<QString, QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            Seen s{box->objectName(), box->text(), box->informativeText(), {}};
            for (QAbstractButton* b : box->buttons())
                s.buttons << b->text();
            seen << s;
            const auto answer = m_answers.find(box->objectName());
            if (answer != m_answers.end() && box->button(answer->second))
                box->button(answer->second)->click();
            else
                box->reject();
        });
        m_poll.start(20);
    }

    QList<Seen> seen;

private:
    std::map<QString, QMessageBox::StandardButton> m_answers;
    QTimer m_poll;
    QMessageBox* m_last = nullptr;
};

} // namespace

class PortAdaptersTest : public QObject {
    Q_OBJECT

private slots:
    // COM5 was saved with its adapter; the adapter is COM7 now. The window
    // asks in the user's language; yes takes COM7 and the next Save keeps
    // it, no ends as a missing port always did.
    void movedAdapter_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("yes"); // the buttons' captions, access keys marked
        QTest::addColumn<QString>("no");
        QTest::newRow("English, yes") << QByteArray("ENG") << true << "&Yes" << "&No";
        QTest::newRow("English, no") << QByteArray("ENG") << false << "&Yes" << "&No";
        QTest::newRow("Spanish, yes") << QByteArray("ESP") << true << QString::fromUtf8("&S\u00ed") << "&No";
        QTest::newRow("Spanish, no") << QByteArray("ESP") << false << QString::fromUtf8("&S\u00ed") << "&No";
    }

    void movedAdapter()
    {
        QFETCH(QByteArray, language);
        QFETCH(bool, agree);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        WindowFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=5\r\nBaud=9600\r\nAdapter=serial:A1234567\r\n"
                                                        "[LANGUAGE]\r\nLanguage=" + language + "\r\n");
        f.addIndicator(3);
        sim::Indicator& moved = f.addIndicator(7);
        FrmInicio& w = f.create();
        w.comBascula().portMap().setSystemPorts(QList<SystemPort>{systemPort(moved, Ftdi)});

        BoxAnswers answers({{QStringLiteral("AdapterMoved"), agree ? QMessageBox::Yes : QMessageBox::No},
                            {QStringLiteral("StartupError"), QMessageBox::Ok}});
        QCOMPARE(w.Form_Load(), agree);
        QCOMPARE(answers.seen.size(), agree ? 1 : 2);
        const BoxAnswers::Seen& question = answers.seen.at(0);
        QCOMPARE(question.name, QStringLiteral("AdapterMoved"));
        QCOMPARE(question.text, messageNow("AdapterMoved").arg(QStringLiteral("COM5"), QStringLiteral("COM7")));
        QVERIFY2(question.text.contains(QStringLiteral("COM5")) && question.text.contains(QStringLiteral("COM7")),
                 qPrintable(question.text));
        QVERIFY2(question.informativeText.contains(QStringLiteral("A1234567"))
                     && question.informativeText.contains(QStringLiteral("FT232R USB UART")),
                 qPrintable(question.informativeText));
        QCOMPARE(question.buttons.size(), 2);
        QVERIFY2(question.buttons.contains(yes) && question.buttons.contains(no), qPrintable(question.buttons.join('|')));

        if (!agree) {
            QCOMPARE(answers.seen.at(1).name, QStringLiteral("StartupError"));
            QCOMPARE(answers.seen.at(1).text, AppTexts.ErrorMessage);
            QCOMPARE(setting("Port"), QStringLiteral("5"));
            return;
        }
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM7"));
        QCOMPARE(w.comBascula().CommPort(), 7);
        // Nothing is written until the user saves; Save is ready for it.
        QCOMPARE(setting("Port"), QStringLiteral("5"));
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        QVERIFY(save->isEnabled());
        w.show();
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([save] { return !save->isEnabled(); }, 5000));
        QCOMPARE(setting("Port"), QStringLiteral("7"));
        QCOMPARE(setting("Adapter"), QStringLiteral("serial:A1234567"));
        QCOMPARE(setting("Baud"), QStringLiteral("9600"));
    }

    // What Save keeps of the adapter behind the port: its identity; for a
    // port without one, nothing where nothing was kept (an old settings
    // file stays as it was) and no stale identity where one was.
    void saveKeepsAdapter_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("knownAdapter"); // the system knows the adapter behind COM2
        QTest::addColumn<QString>("adapter");   // Adapter after the save; "none": no such entry
        QTest::newRow("an adapter with a serial number") << QByteArray("[SERIAL]\r\nPort=2\r\n") << true
                                                         << "serial:A1234567";
        QTest::newRow("a port without adapter, old settings") << QByteArray("[SERIAL]\r\nPort=2\r\n") << false << "none";
        QTest::newRow("a port without adapter, another one kept before")
            << QByteArray("[SERIAL]\r\nPort=2\r\nAdapter=serial:Z9\r\n") << false << "";
    }

    void saveKeepsAdapter()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, knownAdapter);
        QFETCH(QString, adapter);
        WindowFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), ini);
        sim::Indicator& two = f.addIndicator(2);
        FrmInicio& w = f.create();
        if (knownAdapter)
            w.comBascula().portMap().setSystemPorts(QList<SystemPort>{systemPort(two, Ftdi)});
        QVERIFY(w.Form_Load());
        w.show();
        auto* port = f.find<QComboBox>("ComboComPort");
        port->setFocus();
        port->setCurrentIndex(0);
        emit port->activated(0);
        auto* save = f.find<QPushButton>("cmdSavePortSettings");
        QVERIFY(QTest::qWaitFor([save] { return save->isEnabled(); }, 5000));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([save] { return !save->isEnabled(); }, 5000));
        QCOMPARE(setting("Port"), QStringLiteral("2"));
        if (adapter == QLatin1String("none"))
            QVERIFY2(!f.folder.read(QStringLiteral("DB_ORVETA.ini")).contains("Adapter"),
                     f.folder.read(QStringLiteral("DB_ORVETA.ini")).constData());
        else
            QCOMPARE(setting("Adapter"), adapter);
    }

    // Each entry says which adapter it is, in the window's language, and
    // the open list shows it beside the port; a port the system knows
    // nothing of has neither.
    void entriesNameTheirAdapter()
    {
        WindowFixture f;
        f.folder.write(QStringLiteral("DB_ORVETA.ini"), "[SERIAL]\r\nPort=1\r\n[LANGUAGE]\r\nLanguage=ENG\r\n");
        f.addIndicator(1);
        sim::Indicator& adapter = f.addIndicator(20);
        FrmInicio& w = f.create();
        w.comBascula().portMap().setSystemPorts(QList<SystemPort>{systemPort(adapter, Ftdi)});
        QVERIFY(w.Form_Load());
        w.show();
        auto* port = f.find<QComboBox>("ComboComPort");
        QCOMPARE(port->itemText(1), QStringLiteral("COM20"));
        QCOMPARE(port->itemData(0, Qt::ToolTipRole).toString(), QString());
        const auto tipIn = [&](const QString& file) {
            return QStringList{messageIn(file, "PortAdapter").arg(Ftdi.description),
                               messageIn(file, "PortMaker").arg(Ftdi.manufacturer),
                               messageIn(file, "PortSerialNumber").arg(Ftdi.serialNumber),
                               QStringLiteral("USB 0403:6001")}
                .join(QLatin1Char('\n'));
        };
        QCOMPARE(port->itemData(1, Qt::ToolTipRole).toString(), tipIn(QStringLiteral("LANGUAGE_ENG.dat")));
        f.pickLanguage(0);
        QCOMPARE(port->itemData(1, Qt::ToolTipRole).toString(), tipIn(QStringLiteral("LANGUAGE_ESP.dat")));
        QVERIFY(tipIn(QStringLiteral("LANGUAGE_ESP.dat")) != tipIn(QStringLiteral("LANGUAGE_ENG.dat")));

        // The open list: the port, then its adapter; the box itself the port alone.
        QStyleOptionViewItem option;
        option.initFrom(port->view());
        QAbstractItemDelegate* delegate = port->view()->itemDelegate();
        const QSize plain = delegate->sizeHint(option, port->model()->index(0, 0));
        const QSize named = delegate->sizeHint(option, port->model()->index(1, 0));
        QVERIFY2(named.width() > plain.width() + port->fontMetrics().horizontalAdvance(Ftdi.description),
                 qPrintable(QStringLiteral("%1 vs %2").arg(named.width()).arg(plain.width())));
        QVERIFY(port->view()->minimumWidth() >= named.width());
        QCOMPARE(port->currentText(), QStringLiteral("COM1"));
    }
};

QTEST_MAIN(PortAdaptersTest)
#include "tst_port_adapters.moc"
