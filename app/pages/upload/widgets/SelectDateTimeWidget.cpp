/*
 * Shows an optional date and time on a selector card, rewriting the text from the stored value
 * after a new value or a language change.
 */
#include "SelectDateTimeWidget.h"

#include "generated/S.h"

QString SelectDateTimeWidget::format(const QDateTime &dateTime) {
    return dateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

SelectDateTimeWidget::SelectDateTimeWidget(const QString &title, const std::optional<QDateTime> &dateTime,
                                           QWidget *parent)
    : SelectCard(title, parent)
    , m_dateTime(dateTime) {
    setObjectName(QStringLiteral("selectDateTime"));
    retranslate();
}

void SelectDateTimeWidget::setDateTime(const std::optional<QDateTime> &dateTime) {
    m_dateTime = dateTime;
    retranslate();
}

void SelectDateTimeWidget::retranslate() {
    const S &s = S::of(this);
    // A value may be present and yet invalid, and would format to an empty text, so it counts as
    // none.
    const bool none = !m_dateTime || !m_dateTime->isValid();
    setShownText(none ? s.file_not_selected() : format(*m_dateTime));
    setButtonText(s.select());
}
