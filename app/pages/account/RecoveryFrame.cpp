#include "RecoveryFrame.h"

#include "generated/S.h"

#include "AccountForm.h"
#include "main/Router.h"
#include "main/Screen.h"
#include "pages/common/BackButton.h"
#include "theme/AppBar.h"

#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

RecoveryFrame::RecoveryFrame(Screen *screen)
    : QWidget(screen)
    , m_screen(screen)
    , m_bar(new AppBar(this))
    , m_back(AppBar::iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"),
                                S::of(nullptr).back()))
    , m_body(new QVBoxLayout) {
    m_bar->setLeading(m_back);
    m_back->hide();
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
    layout->addLayout(m_body, 1);

    connect(m_back, &QToolButton::clicked, this, &RecoveryFrame::goBack);
    // Not installBackKeys: without a screen below, Escape would leave for the main screen.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, screen);
        connect(shortcut, &QShortcut::activated, this, &RecoveryFrame::goBack);
    }
}

AccountForm *RecoveryFrame::form() {
    return new AccountForm;
}

void RecoveryFrame::updateBack() {
    Router *router = Router::instance();
    m_back->setVisible(router && router->canPop() && router->currentScreen() == m_screen);
}

void RecoveryFrame::goBack() {
    Router *router = Router::instance();
    if (router && router->canPop() && router->currentScreen() == m_screen)
        router->pop();
}
