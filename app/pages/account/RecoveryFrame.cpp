/*
 * Puts the frame on the screen with one margin-free layout and stacks the bar and the body in a
 * second.
 */
#include "RecoveryFrame.h"

#include "generated/S.h"

#include "AccountForm.h"
#include "main/Screen.h"
#include "theme/AppBar.h"

#include <QVBoxLayout>

RecoveryFrame::RecoveryFrame(Screen *screen)
    : QWidget(screen)
    , m_bar(new AppBar(this))
    , m_body(new QVBoxLayout) {
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // The stretch of 1 gives the body the height the bar leaves.
    layout->addLayout(m_body, 1);
}

AccountForm *RecoveryFrame::form() {
    return new AccountForm;
}
