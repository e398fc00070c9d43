#pragma once

#include <functional>

class Messages;

class QAbstractButton;
class QMessageBox;
class QWidget;

// What the window does for people who work it from the keyboard.
namespace Keyboard {

// Enter and keypad Enter press `button` while it has the focus, as Space
// does: what Windows users expect of a button.
void pressOnEnter(QAbstractButton* button);

// Runs `left` once the focus has gone from `box` to another control: after
// the event that moved it, and once no mouse button is held, so that a box
// `left` shows does not cut a click in two. Not when the whole window loses
// the focus or the box opens its own list.
void onFocusLeft(QWidget* box, std::function<void()> left);

// The window's own message boxes: their buttons take their captions, with
// access keys, from the language file; Qt's own words where it has none.
void markButtons(QMessageBox& box, const Messages& texts);

} // namespace Keyboard
