/*
 * Gives the title bar arrow and the keyboard shortcuts one shared way back, goBack(), which asks
 * the Router at the moment of use. Without a router it does nothing.
 */
#include "BackButton.h"

#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "theme/AppBar.h"

#include <QShortcut>
#include <QToolButton>

void goBack() {
    Router *router = Router::instance();
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(Locations::home());
}

QToolButton *backButton(QWidget *parent) {
    QToolButton *button = AppBar::iconButton(QStringLiteral("arrow_back"), QStringLiteral("backButton"),
                                             S::of(parent).back(), 25, parent);
    QObject::connect(button, &QToolButton::clicked, button, [] { goBack(); });
    return button;
}

void installBackKeys(QWidget *screen) {
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        // One shortcut per key sequence, owned by the screen and so gone with it; the screen must
        // outlive neither.
        auto *shortcut = new QShortcut(keys, screen);
        QObject::connect(shortcut, &QShortcut::activated, screen, [] { goBack(); });
    }
}
