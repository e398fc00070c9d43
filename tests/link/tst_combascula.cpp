// The serial component against the simulated indicator on a real pseudo-terminal.
#include "LanguageText.h"
#include "link/ComBascula.h"
#include "SimIndicator.h"
#include "TestPorts.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

void openAt(ComBascula& com, int port, const QString& settings = QStringLiteral("9600,n,8,1"))
{
    com.setCommPort(port);
    com.setInBufferSize(1024);
    // A threshold of 1 lets each arrival raise OnComm; thresholdZeroRaisesNoEvent shows that
    // without one no receive event comes.
    com.setRThreshold(1);
    com.setSettings(settings);
    // Opening comes last: the errors table shows that changing the port while open throws
    // NotWhileOpen, so every line property is set first.
    com.setPortOpen(true);
}

// One row of the error table: what the world holds before, and the operation
// that must fail. `other` is a second component on the same ports.
using Setup = std::function<void(const TestFolder& folder, ComBascula& other)>;
using Attempt = std::function<void(ComBascula& com)>;

// The setup for error rows whose failure needs nothing prepared; `other` stays closed.
const Setup NothingBefore = [](const TestFolder&, ComBascula&) {};

} // namespace

// Registering both std::function types lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Attempt)

class ComBasculaTest : public QObject {
    Q_OBJECT

private slots:
    void sendAndReceive()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY2(indicator.open(folder.portLink(3)), qPrintable(indicator.errorString()));
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        // The spy is attached before the open, so any OnComm raised from then on is counted.
        QSignalSpy events(&com, &ComBascula::OnComm);

        openAt(com, 3, QStringLiteral("115200,n,8,1"));
        QVERIFY(com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Open);
        QCOMPARE(com.Settings(), QStringLiteral("115200,n,8,1"));
        QCOMPARE(com.CommEvent(), ComBascula::comEvNone);

        // Sent at once: the simulator sees the bytes without our event loop running first.
        com.setOutput("P\r");
        // QTRY_COMPARE spins the event loop until the value matches or its timeout passes; the
        // simulator answers this request with its configured probeReply.
        QTRY_COMPARE(indicator.received(), QByteArray("P\r"));

        QTRY_VERIFY(events.count() > 0);
        QCOMPARE(com.CommEvent(), ComBascula::comEvReceive);
        QByteArray reply;
        // Each retry appends what Input returned, so a reply that comes in several pieces still
        // matches once all of it has arrived.
        QTRY_COMPARE(reply += com.Input(), indicator.config().probeReply);
        // After the whole reply has been taken, Input gives an empty array: what it returns is no
        // longer waiting.
        QCOMPARE(com.Input(), QByteArray());

        // Every byte value passes unchanged, NUL and 0xFF included.
        QByteArray all;
        // Builds the 256 byte values 0 to 255 in order.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        indicator.sendRaw(all);
        QByteArray got;
        // Collects reads until at least 256 bytes are in hand; the exact comparison below then
        // fails on any extra, missing or altered byte.
        QTRY_VERIFY((got += com.Input()).size() >= all.size());
        QCOMPARE(got, all);

        com.setPortOpen(false);
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Closed);
    }

    // Without a receive threshold no receive event comes; the bytes still wait.
    void thresholdZeroRaisesNoEvent()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(1)));
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        // No port or threshold is set here, so the component's own values for them apply; the
        // simulator is mapped at port 1.
        com.setPortOpen(true);
        QSignalSpy events(&com, &ComBascula::OnComm);
        com.setOutput("P\r");
        QByteArray waiting;
        QTRY_COMPARE(waiting += com.Input(), indicator.config().probeReply);
        // The reply was read in full, yet the spy never saw an event.
        QCOMPARE(events.count(), 0);
    }

    // Bytes the driver has already handed over are not dropped by a close.
    void closeHandsOverPendingBytes()
    {
        TestFolder folder;
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(2)));
        ComBascula com;
        useTestPorts(com.portMap(), folder);
        com.setCommPort(2);
        com.setRThreshold(1);
        com.setPortOpen(true);
        QSignalSpy arrived(&com, &ComBascula::OnComm);
        com.setOutput("P\r");
        // Arrived and announced, but nobody took them.
        QTRY_VERIFY(arrived.count() > 0);
        QByteArray taken;
        // Connected only after the first announcement, so any bytes this takes come from the
        // close; the PortOpen check matters because Input on a closed port throws OnlyWhileOpen.
        connect(&com, &ComBascula::OnComm, this, [&] {
            if (com.PortOpen())
                taken += com.Input();
        });
        com.setPortOpen(false);
        // A plain QCOMPARE right after the close, with no QTRY, means the pending bytes were
        // handed over during setPortOpen(false) itself.
        QCOMPARE(taken, indicator.config().probeReply);
    }

    void errors_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Attempt>("attempt");
        QTest::addColumn<int>("number");
        // staysOpen is what PortOpen must report after the failure; an empty key checks the
        // message only for being non-empty.
        QTest::addColumn<bool>("staysOpen");
        // The key of the language files' text the user reads, for the
        // failures a user meets; programming faults may stay in English.
        QTest::addColumn<QString>("key");
        const Attempt openCom7 = [](ComBascula& com) { openAt(com, 7); };
        const Attempt openCom5 = [](ComBascula& com) { openAt(com, 5); };

        // errors() maps a simulator only at port 5, so port 7 has nothing behind it.
        QTest::newRow("nothing mapped") << NothingBefore << openCom7 << int(CommError::InvalidPortNumber) << false
                                        << "PortMissing";
        QTest::newRow("link to nothing")
            << Setup([](const TestFolder& folder, ComBascula&) {
                   // A link whose target "gone" was never created.
                   QVERIFY(QFile::link(folder.file(QStringLiteral("gone")), folder.portLink(7)));
               })
            << openCom7 << int(CommError::InvalidPortNumber) << false << "PortLinkMissing";
        QTest::newRow("port number 0") << NothingBefore << Attempt([](ComBascula& com) { com.setCommPort(0); })
                                       << int(CommError::InvalidPortNumber) << false << "";
        // The first open succeeds and the second throws, so the port is expected to remain open.
        QTest::newRow("open in this program") << NothingBefore << Attempt([](ComBascula& com) {
            openAt(com, 5);
            com.setPortOpen(true);
        }) << int(CommError::PortAlreadyOpen) << true << "";
        // The other component holds port 5 first; the second open on the same device fails and
        // leaves com closed.
        QTest::newRow("held by another component")
            << Setup([](const TestFolder&, ComBascula& other) { openAt(other, 5); }) << openCom5
            << int(CommError::PortAlreadyOpen) << false << "PortBusy";
        QTest::newRow("regular file refuses line settings")
            << Setup([](const TestFolder& folder, ComBascula&) {
                   // A regular file where port 7's device would be: it can be opened, but the
                   // serial line settings are refused.
                   folder.write(QStringLiteral("ports/COM7"), "not a serial device");
               })
            << openCom7 << int(CommError::LineSettingsRefused) << false << "PortNotSerial";
        QTest::newRow("settings text not understood")
            << NothingBefore << Attempt([](ComBascula& com) { com.setSettings(QStringLiteral("abc,n,8,1")); })
            << int(CommError::InvalidPropertyValue) << false << "";
        QTest::newRow("port changed while open") << NothingBefore << Attempt([](ComBascula& com) {
            openAt(com, 5);
            // The change is refused while the port stays open on 5, hence staysOpen true.
            com.setCommPort(6);
        }) << int(CommError::NotWhileOpen) << true << "";
        QTest::newRow("input while closed") << NothingBefore << Attempt([](ComBascula& com) { com.Input(); })
                                            << int(CommError::OnlyWhileOpen) << false << "";
        QTest::newRow("output while closed") << NothingBefore
                                             << Attempt([](ComBascula& com) { com.setOutput("P\r"); })
                                             << int(CommError::OnlyWhileOpen) << false << "";
    }

    void errors()
    {
        QFETCH(Setup, setup);
        QFETCH(Attempt, attempt);
        QFETCH(int, number);
        QFETCH(bool, staysOpen);
        QFETCH(QString, key);
        TestFolder folder;
        folder.addLanguageFiles();
        const QString spanish = QStringLiteral("LANGUAGE_ESP.dat");
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(5)));
        ComBascula com, other;
        // Messages come from the Spanish language file, so user-facing failures can be matched
        // against its text.
        com.setMessages(Messages::ofLanguageFile(spanish));
        useTestPorts(com.portMap(), folder);
        useTestPorts(other.portMap(), folder);
        // A QVERIFY inside the setup lambda returns only from the lambda, so the failure is
        // checked here to stop the row.
        setup(folder, other);
        if (QTest::currentTestFailed())
            return;

        // Stays 0 when the attempt throws nothing, which makes the comparison below fail against
        // the expected number.
        int caught = 0;
        QString message;
        try {
            attempt(com);
        } catch (const CommError& e) {
            caught = e.number();
            message = e.message();
        }
        QCOMPARE(caught, number);
        QVERIFY(!message.isEmpty());
        if (!key.isEmpty())
            QVERIFY2(fillsIn(message, messageIn(spanish, key.toLatin1().constData())), qPrintable(message));
        // A failed open leaves nothing open behind.
        QCOMPARE(com.PortOpen(), staysOpen);
    }

    // The far end vanishes while the port is open: the component closes the
    // port and reports the loss once, instead of a flood of read errors.
    void vanishReportedOnce()
    {
        TestFolder folder;
        folder.addLanguageFiles();
        const QString spanish = QStringLiteral("LANGUAGE_ESP.dat");
        sim::Indicator indicator;
        QVERIFY(indicator.open(folder.portLink(4)));
        ComBascula com;
        com.setMessages(Messages::ofLanguageFile(spanish));
        useTestPorts(com.portMap(), folder);
        // linkLost carries the loss text as its first argument, read back below.
        QSignalSpy lost(&com, &ComBascula::linkLost);
        QSignalSpy events(&com, &ComBascula::OnComm);
        openAt(com, 4);
        indicator.vanish();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!com.PortOpen());
        QCOMPARE(com.state(), ComBascula::LinkState::Lost);
        QCOMPARE(com.CommEvent(), ComBascula::comEvLinkLost);
        const QString loss = lost.first().first().toString();
        QVERIFY2(fillsIn(loss, messageIn(spanish, "ConnectionLost")), qPrintable(loss));
        // Counts up to the loss are kept; after a 300 ms wait neither linkLost nor OnComm may have
        // fired again.
        const int eventsAtLoss = events.count();
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(events.count(), eventsAtLoss);

        // The device gone, the next open says so; once back, it opens again.
        try {
            com.setPortOpen(true);
            QFAIL("opened a vanished device");
        } catch (const CommError& e) {
            QCOMPARE(e.number(), CommError::InvalidPortNumber);
            // Either text is accepted, since the open may find a dangling link or no device at
            // all.
            QVERIFY2(fillsIn(e.message(), messageIn(spanish, "PortLinkMissing"))
                         || fillsIn(e.message(), messageIn(spanish, "PortGone")),
                     qPrintable(e.message()));
        }
        // A fresh simulator at the same port link lets the component leave the Lost state and open
        // again.
        sim::Indicator back;
        QVERIFY(back.open(folder.portLink(4)));
        com.setPortOpen(true);
        QCOMPARE(com.state(), ComBascula::LinkState::Open);
    }
};

QTEST_MAIN(ComBasculaTest)
#include "tst_combascula.moc"
