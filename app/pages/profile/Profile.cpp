#include "Profile.h"

#include "ProfileMenu.h"
#include "api/ApiState.h"
#include "api/endpoints/User.h"
#include "pages/common/AccountGate.h"
#include "records/MyAccount.h"

#include <QVBoxLayout>

Profile::Profile(const QString &id, QWidget *parent)
    : Screen(parent)
    , m_gate(new AccountGate(Endpoints::User::my(), [](const ApiState &answer) -> QWidget * {
        // An answer without the name still leads to the menu.
        const MyAccount *my = answer.answer<MyAccount>();
        return new ProfileMenu(my ? my->name() : QString());
    })) {
    Q_UNUSED(id); // the menu is always the signed-in user's
    setObjectName(QStringLiteral("Profile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
    setFocusProxy(m_gate);
}

void Profile::rebuild() {
    m_gate->rebuild();
}
