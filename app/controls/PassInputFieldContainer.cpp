#include "PassInputFieldContainer.h"

#include "generated/S.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

PassInputFieldContainer::PassInputFieldContainer(std::function<void(const QString &)> onChanged,
                                                 const QString &label, TextEditingController *controller,
                                                 QWidget *parent)
    : SimpleInputFieldContainer(std::move(onChanged), label, QStringLiteral("lock"), controller, nullptr,
                                parent)
    , m_eye(new QToolButton(this)) {
    setMinimumHeight(45);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_eye->setAutoRaise(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setProperty("styleRole", QStringLiteral("bareButton"));
    m_eye->setFocusPolicy(Qt::TabFocus);
    // A toggle, so a reader says whether the password shows (checked) and Space flips it.
    m_eye->setCheckable(true);
    m_eye->setAccessibleName(S::of(this).a11y_show_password());
    static_cast<QHBoxLayout *>(layout())->addWidget(m_eye);
    // Bullets, whatever the style's own password character is.
    m_edit->setProperty("styleRole", QStringLiteral("password"));
    connect(m_eye, &QToolButton::toggled, this, [this](bool shown) {
        m_obscure = !shown;
        applyObscure();
    });
    applyObscure();
}

void PassInputFieldContainer::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        m_eye->setAccessibleName(S::of(this).a11y_show_password());
    SimpleInputFieldContainer::changeEvent(event);
}

void PassInputFieldContainer::toggleObscure() {
    m_eye->toggle();
}

void PassInputFieldContainer::applyObscure() {
    const ThemeData &t = Theme::darkThemeData();
    m_edit->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(Icons::icon(QStringLiteral("remove_red_eye"), m_obscure ? t.hint : t.secondary, 22));
    update();
}
