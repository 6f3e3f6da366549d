#include "InputFieldWidget.h"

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

namespace EditCard {

void paintCard(QWidget *card) {
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(card->rect()), 15, 15);
    p.fillPath(path, Theme::darkThemeData().editCardFill);
}

void setOutlineFocused(QWidget *outline, bool focused) {
    Theme::setStyleState(outline, "focused", focused);
}

} // namespace EditCard

InputFieldWidget::InputFieldWidget(std::function<void(const QString &)> onChanged, const QString &title,
                                   const QString &initial, const QString &iconName, const QString &hint,
                                   QWidget *parent)
    : QFrame(parent)
    , m_edit(new QLineEdit(initial))
    , m_counter(new QLabel)
    , m_outline(new QFrame)
    , m_text(initial)
    , m_onChanged(std::move(onChanged)) {
    const ThemeData &t = Theme::darkThemeData();
    auto *titleLabel = new QLabel(title);
    titleLabel->setFont(t.font(TextStyle::TitleSmall));
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_outline->setObjectName(QStringLiteral("outline"));
    auto *icon = new IconLabel(iconName, t.hint, 20);
    m_edit->setPlaceholderText(hint);
    m_edit->setFrame(false);
    m_edit->setAccessibleName(title);
    m_edit->installEventFilter(this);
    auto *fieldRow = new QHBoxLayout(m_outline);
    fieldRow->setContentsMargins(10, 8, 10, 8);
    fieldRow->addWidget(icon);
    fieldRow->addWidget(m_edit, 1);

    m_counter->setFont(t.font(TextStyle::BodySmall));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setText(QString::number(m_text.size()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 12, 15, 10);
    column->setSpacing(8);
    column->addWidget(titleLabel);
    column->addWidget(m_outline);
    column->addWidget(m_counter);

    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_text = text;
        m_counter->setText(QString::number(text.size()));
        if (m_onChanged)
            m_onChanged(text);
    });
}

bool InputFieldWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        EditCard::setOutlineFocused(m_outline, event->type() == QEvent::FocusIn);
    // The event is passed on, not consumed, so the edit still handles its own focus change.
    return QFrame::eventFilter(watched, event);
}

void InputFieldWidget::paintEvent(QPaintEvent *) {
    EditCard::paintCard(this);
}
