/*
 * Builds a modal yes/no window and returns while it is still open, so the answer arrives later
 * through the dialog's finished signal. Both buttons only close the dialog with a result code, and
 * a single handler turns that code into a call of onYes or nothing. A caller that keeps the
 * returned pointer must expect it to dangle once the dialog has closed.
 */
#include "Dialogs.h"

#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "theme/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QDialog *openDialog(QWidget *context, const QString &message, std::function<void()> onYes,
                    const QString &title, ConfirmStyle style) {
    const ThemeData &t = Theme::darkThemeData();
    // The parent is the whole window, not the widget passed in; a null context gives a dialog
    // without a parent.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    // The style sheet below selects by this name, so the two have to change together.
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setStyleSheet(
        QStringLiteral("QDialog#confirmDialog { background: #1e1e1e; border-radius: 20px; }"));

    auto *titleLabel = new QLabel(title);
    titleLabel->setFont(t.font(TextStyle::TitleMedium));
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message);
    messageLabel->setFont(t.font(TextStyle::BodyMedium));
    messageLabel->setWordWrap(true);

    const S &s = S::of(context);
    auto *no = new SimpleButton(
        s.no(), [dialog] { dialog->done(QDialog::Rejected); }, 200, 45, 20);
    no->setObjectName(QStringLiteral("noButton"));
    auto *yes = new SimpleButton(
        s.yes(), [dialog] { dialog->done(QDialog::Accepted); }, 100, 45, 20);
    yes->setObjectName(QStringLiteral("yesButton"));
    yes->setDestructive(style == ConfirmStyle::Destructive);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(no);
    buttons->addWidget(yes);
    // Widgets added through this layout, the button row included, become children of the dialog
    // and are deleted with it.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(420);

    QObject::connect(dialog, &QDialog::finished, dialog, [onYes = std::move(onYes)](int result) {
        if (result == QDialog::Accepted && onYes)
            onYes();
    });
    no->setFocus();
    // Unlike exec(), open() does not wait: onYes runs after this function has returned, so
    // whatever it captures must live until then.
    dialog->open();
    return dialog;
}
