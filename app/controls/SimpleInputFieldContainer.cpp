#include "SimpleInputFieldContainer.h"

#include "TextEditingController.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SimpleInputFieldContainer::SimpleInputFieldContainer(std::function<void(const QString &)> onChanged,
                                                     const QString &label, const QString &iconName,
                                                     TextEditingController *controller,
                                                     std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_edit(new QLineEdit(this))
    , m_floating(new QLabel(this))
    , m_icon(new IconLabel(iconName, Theme::darkThemeData().inversePrimary, 20, this))
    , m_controller(controller ? controller : new TextEditingController({}, this))
    , m_label(label)
    , m_onChanged(std::move(onChanged))
    , m_onTap(std::move(onTap)) {
    const ThemeData &t = Theme::darkThemeData();
    setFixedHeight(45);
    setMinimumWidth(120);
    m_icon->setFixedWidth(24);
    m_floating->setFont(t.font(TextStyle::BodySmall));
    m_floating->setProperty("styleRole", QStringLiteral("mutedText"));
    m_edit->setFont(t.font(TextStyle::BodyMedium));
    m_edit->setFrame(false);
    m_edit->setText(m_controller->text());
    m_edit->installEventFilter(this);
    m_edit->setAccessibleName(label);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_floating);
    column->addWidget(m_edit);
    column->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(10);
    row->addWidget(m_icon);
    row->addLayout(column, 1);

    // Every change of the field counts, not only typing: assistive technology and input
    // methods set the text whole. One that came from the controller is already its text.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_controller->text())
            return;
        m_controller->setText(text);
        if (m_onChanged)
            m_onChanged(text);
    });
    connect(m_controller, &TextEditingController::textChanged, this, [this](const QString &text) {
        if (m_edit->text() != text)
            m_edit->setText(text);
        updateFloating();
    });
    updateFloating();
}

void SimpleInputFieldContainer::setLabel(const QString &label) {
    m_label = label;
    m_edit->setAccessibleName(label);
    updateFloating();
}

void SimpleInputFieldContainer::updateFloating() {
    // An empty field without focus shows the label as its placeholder; focus or text moves it to
    // the small label above, so it never appears twice.
    const bool floated = m_edit->hasFocus() || !m_edit->text().isEmpty();
    m_floating->setText(m_label);
    m_floating->setVisible(floated);
    m_edit->setPlaceholderText(floated ? QString() : m_label);
    // The border colour depends on the edit's focus but is painted by this frame, so the frame
    // needs its own repaint.
    update();
}

bool SimpleInputFieldContainer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            updateFloating();
        // Filters run before the watched object, so m_onTap is called before the edit handles the
        // release.
        if (event->type() == QEvent::MouseButtonRelease && m_onTap)
            m_onTap();
    }
    return QFrame::eventFilter(watched, event);
}

void SimpleInputFieldContainer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    const ThemeData &t = Theme::darkThemeData();
    p.fillPath(path, t.fieldFill);
    p.setPen(QPen(m_edit->hasFocus() ? t.fieldBorderFocused : t.fieldBorder, 1));
    p.drawPath(path);
}
