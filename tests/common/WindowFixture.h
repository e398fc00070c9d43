#pragma once

#include "settings/Declarationes.h"
#include "ui/FrmInicio.h"
#ifndef PESADES_NO_SIMULATOR // the Windows build has no simulated indicator in-process
#include "SimIndicator.h"
#include "SimRecords.h"
#endif
#include "TestPorts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// A window over a folder of the test's own, with simulated indicators mapped
// as its ports and no system port in sight. Every window test makes its
// window here.
struct WindowFixture {
    TestFolder folder;
#ifndef PESADES_NO_SIMULATOR
    std::vector<std::unique_ptr<sim::Indicator>> indicators;
#endif
    std::unique_ptr<FrmInicio> window;
    int endRequests = 0;

    WindowFixture() { folder.addLanguageFiles(); }

#ifndef PESADES_NO_SIMULATOR
    sim::Indicator& addIndicator(int port, const sim::Config& config = {})
    {
        indicators.push_back(std::make_unique<sim::Indicator>(config));
        if (!indicators.back()->open(folder.portLink(port)))
            qWarning("cannot open a simulated indicator: %s", qPrintable(indicators.back()->errorString()));
        return *indicators.back();
    }
#endif

    FrmInicio& create()
    {
        AppTexts = AppTextsRecord{};
        window = std::make_unique<FrmInicio>();
        useTestPorts(window->comBascula().portMap(), folder);
        window->setEndProgram([this] { ++endRequests; });
        return *window;
    }

    // Creates the window, runs its load and shows it as the program does.
    FrmInicio& start()
    {
        FrmInicio& w = create();
        const bool loaded = w.Form_Load();
        if (!loaded)
            qWarning("the window did not load");
        w.show();
        return w;
    }

    // The language option with this index (0 Spanish, 1 English).
    QRadioButton* languageOption(int index) const
    {
        for (QRadioButton* b : window->findChildren<QRadioButton*>(QStringLiteral("optLenguage")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }

    // Picks a language as the user does, the other one first, so that the
    // switch to it must happen whatever the window started in.
    void pickLanguage(int index) const
    {
        for (int pick : {1 - index, index})
            languageOption(pick)->setChecked(true);
    }

    template <typename T = QWidget> T* find(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }

#ifndef PESADES_NO_SIMULATOR
    // Where an import begins: an indicator with `config` on COM1, the window
    // shown and `destination` typed in. Null when the window does not show.
    [[nodiscard]] sim::Indicator* startForImport(const sim::Config& config, const QString& destination)
    {
        sim::Indicator& indicator = addIndicator(1, config);
        if (!QTest::qWaitForWindowExposed(&start()))
            return nullptr;
        setDestination(destination);
        return &indicator;
    }

    void setDestination(const QString& path) { find<QLineEdit>("Origen_Datos")->setText(path); }

    // True once a probe from now on got its answer: the next press of Import
    // then comes between probes, as a user's does.
    [[nodiscard]] bool waitProbeAnswered(int timeoutMs = 5000)
    {
        bool answered = false;
        const QMetaObject::Connection watch = QObject::connect(&window->link(), &IndicatorLink::probed, window.get(),
                                                               [&answered](const LinkMonitor::Verdict& verdict) {
                                                                   answered = answered || verdict.answered();
                                                               });
        const bool seen = QTest::qWaitFor([&answered] { return answered; }, timeoutMs);
        QObject::disconnect(watch);
        return seen;
    }

    [[nodiscard]] bool waitImportEnabled(int timeoutMs = 5000)
    {
        auto* import = find<QPushButton>("cmdImportar");
        return QTest::qWaitFor([import] { return import->isEnabled(); }, timeoutMs);
    }

    // Pressed between two probes, as a person's press almost always is, so
    // that the import starts at the click: one pressed during a probe waits
    // for it. Returns once the import that started has ended, the event loop
    // served meanwhile.
    void pressImport()
    {
        QVERIFY(QTest::qWaitFor([this] { return window->link().activity() == IndicatorLink::Activity::Idle; }, 5000));
        bool started = false;
        QTestEventLoop loop;
        const QMetaObject::Connection onStart = QObject::connect(&window->link(), &IndicatorLink::importStarted,
                                                                 &loop, [&started] { started = true; });
        const QMetaObject::Connection onEnd =
            QObject::connect(&window->link(), &IndicatorLink::importEnded, &loop, [&loop] { loop.exitLoop(); });
        QTest::mouseClick(find<QPushButton>("cmdImportar"), Qt::LeftButton);
        if (started)
            loop.enterLoopMSecs(60000);
        QObject::disconnect(onStart);
        QObject::disconnect(onEnd);
        QVERIFY2(!started || !loop.timeout(), "The import never ended");
    }
#endif
};

// A caption as it shows: without the mark of its access key.
inline QString shownCaption(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// Whether a message shows `path`, whole or shortened in the middle as the
// window's message boxes shorten a path too wide for them: a beginning of
// the path, an ellipsis, and an end of it that keeps the file name.
inline bool showsPath(const QString& text, const QString& path)
{
    if (text.contains(path))
        return true;
    const QString name = QFileInfo(path).fileName();
    for (qsizetype cut = text.indexOf(QChar(0x2026)); cut > 0; cut = text.indexOf(QChar(0x2026), cut + 1)) {
        qsizetype start = cut;
        while (start > 0 && !text.at(start - 1).isSpace())
            --start;
        if (start == cut || !path.startsWith(text.mid(start, cut - start)))
            continue;
        for (qsizetype length = path.size() - (cut - start); length >= name.size(); --length) {
            const QString tail = text.mid(cut + 1, length);
            if (tail.size() == length && tail.endsWith(name) && path.endsWith(tail))
                return true;
        }
    }
    return false;
}

// Answers the next modal message box shown while it lives, with `button`,
// and keeps what the box said.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button = QMessageBox::Ok) : m_button(button)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            text = box->text();
            informativeText = box->informativeText();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
            // Pictures for the user's documentation, on request.
            if (const QString shots = qEnvironmentVariable("PESADES_SHOTS_DIR"); !shots.isEmpty())
                box->grab().save(shots + QLatin1Char('/') + box->objectName() + QStringLiteral(".png"));
            box->button(m_button)->click();
        });
        m_poll.start(20);
    }

    bool answered() const { return !m_poll.isActive(); }

    QString text;
    QString informativeText;
    QString title;
    QStringList buttons; // as shown, without mnemonics
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_poll;
};

// Answers the next file dialog: with `path` typed in and confirmed, or cancelled.
inline void answerFileDialog(QObject* context, const QString& path)
{
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        // The dialog settles its own selection a moment after it shows.
        QTimer::singleShot(300, dialog, [dialog, path] {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    });
    poll->start(20);
}
