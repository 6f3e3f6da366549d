/*
 * Asks for one short text and hands it on through a signal. A click on Save and the Enter key both
 * end in save(), which closes the dialog as accepted and then emits submitted. The cross and
 * Escape end in reject(), after which submitted is not emitted. The controls are children of the
 * dialog and are destroyed with it.
 */
#include "AddTagDialog.h"

#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AddTagDialog::AddTagDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(new SimpleInputFieldContainer(nullptr, S::of(parent).fill_in(), QStringLiteral("local_offer"),
                                            nullptr, nullptr, this))
    , m_save(new SimpleButton(S::of(parent).save(), nullptr, 160, 40, 20, this))
    , m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("addTagDialog"));
    const S &s = S::of(parent);
    setWindowTitle(s.add_own_text());
    setAccessibleName(s.add_own_text());
    setModal(true);

    m_field->setMinimumWidth(260);
    m_save->setAccessibleName(s.save());
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setIcon(Icons::icon(QStringLiteral("close")));
    m_close->setIconSize({24, 24});
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // Lets the cross take focus by click as well as by Tab; keyPressEvent depends on that focus to
    // tell which action Enter means.
    m_close->setFocusPolicy(Qt::StrongFocus);
    m_close->setToolTip(s.close());
    m_close->setAccessibleName(s.close());

    auto *head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 12, 20);
    layout->setSpacing(14);
    layout->addLayout(head);
    auto *body = new QVBoxLayout;
    // The outer right margin is only 12, so the cross sits near the corner. These 8 more bring the
    // field and Save to 20, the same as on the left.
    body->setContentsMargins(0, 0, 8, 0);
    body->setSpacing(14);
    body->addWidget(m_field);
    body->addWidget(m_save, 0, Qt::AlignHCenter);
    layout->addLayout(body);

    connect(m_save, &SimpleButton::clicked, this, &AddTagDialog::save);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Typing first, then Save, then the cross.
    setTabOrder(m_field->lineEdit(), m_save);
    setTabOrder(m_save, m_close);
    m_field->lineEdit()->setFocus();
}

QString AddTagDialog::text() const {
    return m_field->lineEdit()->text().trimmed();
}

void AddTagDialog::save() {
    // The text is read before the dialog closes, and receivers of submitted find it already
    // closed. Nothing here filters the text: a field holding only spaces submits an empty string,
    // which the receiver has to expect.
    const QString typed = text();
    accept();
    emit submitted(typed);
}

void AddTagDialog::keyPressEvent(QKeyEvent *event) {
    // The field lets Enter through; on the cross Enter means the cross, anywhere else Save.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == m_close)
            reject();
        else
            save();
        // Returning keeps QDialog from also handling Enter, which it would use to click a default
        // button. Other keys, Escape among them, go on to it.
        return;
    }
    QDialog::keyPressEvent(event);
}
