#include "RecoveryFrame.h"

#include "main/Router.h"
#include "main/Screen.h"
#include "pages/common/Labels.h"
#include "theme/AppBar.h"

#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

RecoveryFrame::RecoveryFrame(Screen *screen)
    : QWidget(screen)
    , m_screen(screen)
    , m_bar(new AppBar(this))
    , m_back(AppBar::iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"),
                                QStringLiteral("Back")))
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
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, screen);
        connect(shortcut, &QShortcut::activated, this, &RecoveryFrame::goBack);
    }
}

QScrollArea *RecoveryFrame::columnArea(QVBoxLayout **column) {
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("columnViewport"));
    auto *centre = new QVBoxLayout(viewport);
    centre->setContentsMargins(16, 24, 16, 24);
    auto *columnWidget = new QWidget;
    columnWidget->setObjectName(QStringLiteral("formColumn"));
    columnWidget->setFixedWidth(kColumnWidth);
    auto *columnLayout = new QVBoxLayout(columnWidget);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    centre->addStretch(1);
    centre->addWidget(columnWidget, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    area->setWidget(viewport);
    area->viewport()->setAutoFillBackground(false);
    viewport->setAutoFillBackground(false);
    *column = columnLayout;
    return area;
}

QLabel *RecoveryFrame::creditLine() {
    auto *credit = textLabel(QString(), TextStyle::BodySmall);
    credit->setObjectName(QStringLiteral("creditLine"));
    credit->setAlignment(Qt::AlignCenter);
    credit->setContentsMargins(0, 8, 0, 12);
    return credit;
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
