/*
 * Blocks the caller in a nested event loop until a condition holds, the link is lost, or a
 * single-shot timer runs out.
 */
#include "link/EventWait.h"

#include "link/ComBascula.h"

#include <QEventLoop>
#include <QTimer>

bool waitForLink(ComBascula& com, int timeoutMs, const std::function<bool()>& done)
{
    const auto finished = [&] { return done() || com.state() == ComBascula::LinkState::Lost; };
    // Already done or lost: no loop is entered at all.
    if (finished())
        return done();

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected after the receive handler, so `done` sees what it appended.
    const auto connection = QObject::connect(&com, &ComBascula::OnComm, &loop, [&] {
        if (finished())
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    QObject::disconnect(connection);
    // A lost link or a timeout still returns false unless `done` happens to hold.
    return done();
}
