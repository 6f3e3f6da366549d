/*
 * Builds a page from a screen's name and a detail text, and provides a coroutine that shows it
 * through the router. pushNotBuilt creates the page, hands it to the router and finishes when the
 * router's push does, passing its result on to the awaiting caller.
 */
#include "NotBuiltPage.h"

#include "main/Router.h"
#include "theme/AppBar.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

NotBuiltPage::NotBuiltPage(const QString &screenName, const QString &detail, QWidget *parent)
    : Screen(parent)
    , m_name(screenName) {
    setObjectName(QStringLiteral("notBuiltPage"));
    const ThemeData &t = Theme::darkThemeData();
    auto *icon = new IconLabel(QStringLiteral("construction"), t.secondary, 56);
    icon->setAlignment(Qt::AlignCenter);
    // A screen name of "Cart" reads "Cart: not built yet".
    auto *title = new QLabel(QStringLiteral("%1: not built yet").arg(screenName));
    title->setFont(t.font(TextStyle::TitleMedium));
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(detail);
    text->setTextFormat(Qt::PlainText); // the detail may quote server texts
    text->setFont(t.font(TextStyle::BodyMedium));
    text->setProperty("styleRole", QStringLiteral("mutedText"));
    text->setAlignment(Qt::AlignCenter);
    // Without wrapping, a long detail would force the page to be as wide as its text.
    text->setWordWrap(true);
    // A title bar like every screen's, for the way back the router gives it.
    auto *bar = new AppBar(this);
    bar->setTitle(screenName);
    auto *body = new QVBoxLayout;
    body->addStretch();
    body->addWidget(icon);
    body->addWidget(title);
    body->addWidget(text);
    body->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The factor of 1 gives the body the height left below the bar, and the body's own two
    // stretches centre the texts in it.
    layout->addLayout(body, 1);
}

QCoro::Task<QVariant> pushNotBuilt(const QString &screenName, const QString &detail,
                                   const QString &routeName) {
    Router *router = Router::instance();
    // Checked before the page is made, so without a router no page is created and the caller gets
    // an invalid QVariant.
    if (!router)
        co_return QVariant();
    co_return co_await router->pushScreen(new NotBuiltPage(screenName, detail), routeName);
}
