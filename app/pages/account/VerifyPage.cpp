#include "VerifyPage.h"

#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "theme/SnackBar.h"

#include <QTimer>

VerifyPage::VerifyPage(const QString &type, QWidget *parent)
    : CodePage(CodePageState::Flow::Verify, type, parent) {
    setObjectName(QStringLiteral("verifyPage"));
    connect(state(), &CodePageState::verified, this, [] {
        // After the current frame, like every navigation that follows a state change.
        QTimer::singleShot(0, [] {
            if (Router *r = Router::instance())
                r->go(Locations::index());
        });
        ShowSnackBar(S::of(nullptr).successfully(), 3, SnackBarKind::Success);
    });
    rebuild();
}

// The page's own type, as the route gave it.
QString VerifyPage::contactWord() const {
    return state()->type();
}
