// Key presses and a window's activation for GUI tests, sent as the window
// system would send them.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// A press and release of key carrying text; true when the press was taken.
inline bool PressKey(QWidget* target, int key, const QString& text = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
  return press.isAccepted();
}

// One key press per character (ASCII characters carry their key code).
inline void TypeText(QWidget* target, const QString& text) {
  for (QChar c : text) {
    const int key = c.unicode() < 0x80 ? int{c.toUpper().unicode()} : int{Qt::Key_unknown};
    PressKey(target, key, QString(c));
  }
}

// Shows the window and waits until it is active, so that its widgets can
// hold the focus.
inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  QElapsedTimer clock;
  clock.start();
  while (!window->isActiveWindow() && clock.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return window->isActiveWindow();
}
