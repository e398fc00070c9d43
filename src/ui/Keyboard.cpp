/*
 * Gives the window's controls keyboard and focus behaviour through event filters. Each filter is
 * created with the widget it watches as its parent, so it goes away with that widget. EnterPresses
 * turns Enter into a click on a button. FocusLeaves sees the focus leave a box and hands the
 * callback to whenMouseFree, which holds it back until no mouse button is down. markButtons gives
 * a message box's standard buttons the language file's captions.
 */
#include "ui/Keyboard.h"

#include "settings/Messages.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

// Installed only through pressOnEnter, so the watched object is always a QAbstractButton and the
// cast below holds.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Held down, it would press again and again.
        if (!key->isAutoRepeat())
            static_cast<QAbstractButton*>(watched)->click();
        // Every Enter press is consumed, repeats included, so none reaches the button or the
        // window's default handling.
        return true;
    }
};

// Waits for the mouse to let go: a press that moved the focus is still
// being delivered, and its release must reach the control pressed.
void whenMouseFree(QWidget* box, const std::function<void()>& left)
{
    // A zero delay still runs after the current event. While a button is held it polls every 20
    // ms. Because the box is the timer's context, a pending call is dropped if the box is
    // destroyed.
    QTimer::singleShot(QGuiApplication::mouseButtons() == Qt::NoButton ? 0 : 20, box, [box, left] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            whenMouseFree(box, left);
        else
            left();
    });
}

class FocusLeaves : public QObject {
public:
    FocusLeaves(QWidget* box, std::function<void()> left) : QObject(box), m_left(std::move(left)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Window deactivation and the box's own popup list are not the user moving on, so they
            // start nothing.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                whenMouseFree(static_cast<QWidget*>(watched), m_left);
        }
        // The event always goes on, so the box still handles its own FocusOut.
        return false;
    }

private:
    std::function<void()> m_left;
};

} // namespace

namespace Keyboard {

void pressOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterPresses(button)); }

void onFocusLeft(QWidget* box, std::function<void()> left)
{
    box->installEventFilter(new FocusLeaves(box, std::move(left)));
}

void markButtons(QMessageBox& box, const Messages& texts)
{
    const struct {
        QMessageBox::StandardButton button;
        const char* key;
    } captions[] = {{QMessageBox::Save, "ButtonSave"},
                    {QMessageBox::Discard, "ButtonDiscard"},
                    {QMessageBox::Ok, "ButtonOk"},
                    {QMessageBox::Yes, "ButtonYes"},
                    {QMessageBox::No, "ButtonNo"}};
    // A button the box lacks is skipped, and so is an empty or missing caption, which keeps Qt's
    // text.
    for (const auto& c : captions)
        if (QAbstractButton* b = box.button(c.button))
            if (const QString text = texts.text(c.key, QString()); !text.isEmpty())
                b->setText(text);
}

} // namespace Keyboard
