#include "Profile.h"

#include "ProfileMenu.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "records/MyModel.h"
#include "widgets/AccountGate.h"

#include <QVBoxLayout>

Profile::Profile(const QString &id, QWidget *parent)
    : Screen(parent)
    , m_gate(new AccountGate(Endpoints::User::my(), [](const QJsonObject &answer) -> QWidget * {
        const auto my = MyModel::fromJson(answer);
        if (!my)
            qCWarning(lcAccount, "profile answer not read: %s", qPrintable(my.error().message()));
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
