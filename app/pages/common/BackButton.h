#pragma once
// The back arrow of a title bar: closes the screen when there is one below it,
// otherwise goes to the main screen.

class QToolButton;
class QWidget;

QToolButton *backButton(QWidget *parent = nullptr);
// What the arrow does, for screens that go back by other means too.
void goBack();
// Escape and Alt+Left do the same while the screen is shown.
void installBackKeys(QWidget *screen);
