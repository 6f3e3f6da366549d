/*
 * Copies the link, announces it, then opens the share sheet, in that order; also derives the
 * player's height from the window's width.
 */
#include "ShareLink.h"

#include "api/Urls.h"
#include "facilities/Clipboard.h"
#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "generated/S.h"
#include "theme/SnackBar.h"

#include <QWidget>
#include <cmath>

QCoro::Task<> ShareLink(QString path) {
    const QString link = Urls::SHARE_URL() + path;
    co_await Facilities::clipboard().setText(link);
    const S &s = S::of(nullptr);
    ShowSnackBar(s.url_copied(), 3, SnackKind::Success);
    // The message is up before the share sheet covers the window.
    co_await snackBarsDelivered();
    Facilities::shareSheet().setTexts({s.share(), s.copy(), s.email(), s.close(), s.link()});
    co_await Facilities::shareSheet().share(link);
}

double playerHeightForWidth(double w) {
    // NaN stands for no window and fails every comparison, so it needs its own test. 562.5 is 1000
    // * 9 / 16, so the height does not jump at the bound.
    if (std::isnan(w) || w > 1000)
        return 562.5;
    return w * 9.0 / 16.0;
}

double playerHeight(const QWidget *context) {
    const QWidget *window = context ? context->window() : nullptr;
    return playerHeightForWidth(window ? double(window->width()) : std::nan(""));
}
