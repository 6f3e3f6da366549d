/*
 * Stacks an icon, a heading, the location that was not found and a button leading to the home
 * location, all centred on the page.
 */
#include "ErrorPage.h"

#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

ErrorPage::ErrorPage(const QString &location, QWidget *parent)
    : Screen(parent)
    , m_location(location) {
    setObjectName(QStringLiteral("errorPage"));
    const ThemeData &t = Theme::darkThemeData();
    auto *icon = new IconLabel(QStringLiteral("error_outline"), t.error, 64);
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(S::of(this).page_not_found());
    title->setFont(t.font(TextStyle::HeadlineLarge));
    title->setAlignment(Qt::AlignCenter);
    auto *detail = new QLabel(S::of(this).no_page_at(location));
    detail->setObjectName(QStringLiteral("errorDetail"));
    detail->setFont(t.font(TextStyle::BodyMedium));
    detail->setProperty("styleRole", QStringLiteral("mutedText"));
    detail->setAlignment(Qt::AlignCenter);
    // Lets the user select the location with the mouse and copy it.
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *home = new SimpleButton(
        S::of(this).home(),
        [] {
            // Without a router the click does nothing.
            if (Router *r = Router::instance())
                r->go(Locations::home());
        },
        200, 45, 20);
    // The labels and the icon were made without a parent; adding them to this layout makes them
    // children of the page, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, keeping the block in the
    // middle.
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(detail);
    layout->addSpacing(20);
    layout->addWidget(home, 0, Qt::AlignCenter);
    layout->addStretch();
}
