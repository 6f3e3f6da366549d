#pragma once
// A selector card whose choice is the recording's date and time, shown as
// "17.05.2024 14:30", or "File not selected" while there is none. Its
// "Select" button reports activated(); the owner opens the picker.

#include "SelectCard.h"

#include <QDateTime>

#include <optional>

class SelectDateTimeWidget : public SelectCard {
    Q_OBJECT
public:
    static QString format(const QDateTime &dateTime);

    SelectDateTimeWidget(const QString &title, const std::optional<QDateTime> &dateTime,
                         QWidget *parent = nullptr);

    std::optional<QDateTime> dateTime() const { return m_dateTime; }
    void setDateTime(const std::optional<QDateTime> &dateTime);

protected:
    void retranslate() override;

private:
    std::optional<QDateTime> m_dateTime;
};
