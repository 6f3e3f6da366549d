#pragma once
// The yes/no confirmation over the current screen.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Calls onYes only when the user chose "Yes"; "No", Escape or closing call nothing.
// Returns the dialog (already open, deletes itself when closed).
QDialog *openDialog(QWidget *context, const QString &message, std::function<void()> onYes,
                    const QString &title);
