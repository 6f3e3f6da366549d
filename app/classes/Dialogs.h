#pragma once
// The yes/no confirmation over the current screen.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// How "Yes" looks: the green of every form, or the destructive colour for what cannot be
// undone (deleting the account).
enum class ConfirmStyle { Plain, Destructive };

// Calls onYes only when the user chose "Yes"; "No", Escape or closing call nothing.
// Returns the dialog (already open, deletes itself when closed). "No" has the keyboard.
QDialog *openDialog(QWidget *context, const QString &message, std::function<void()> onYes,
                    const QString &title, ConfirmStyle style = ConfirmStyle::Plain);
