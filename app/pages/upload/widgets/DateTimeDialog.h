#pragma once
// The desktop date-and-time picker of the upload and edit forms: the date as
// dd.MM.yyyy (with a calendar to drop down), the time as HH:mm, quick buttons
// for today and tomorrow, and Done. Every change is reported at once through
// dateTimeChanged, so the form follows while the picker is open. Done or Enter
// also confirms a start value that was never changed (the "now" of an empty
// form); Escape closes and leaves what was already reported.

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

class DateTimeDialog : public QDialog {
    Q_OBJECT
public:
    // Starts from start, or from now (to the minute) when there is none.
    explicit DateTimeDialog(const std::optional<QDateTime> &start, QWidget *parent = nullptr);

    QDateTime dateTime() const { return m_value; }
    // Shows the value; reports it when it differs from the one shown.
    void setDateTime(const QDateTime &value);

    QLabel *heading() const { return m_heading; }
    QDateEdit *dateEdit() const { return m_date; }
    QTimeEdit *timeEdit() const { return m_time; }
    QPushButton *todayButton() const { return m_today; }
    QPushButton *tomorrowButton() const { return m_tomorrow; }
    QPushButton *doneButton() const { return m_done; }

    // Opens the picker modally over parent and hands every change to onChange.
    static void pick(QWidget *parent, const std::optional<QDateTime> &start,
                     const std::function<void(const QDateTime &)> &onChange);

signals:
    void dateTimeChanged(const QDateTime &dateTime);

private:
    void setDay(const QDate &day);
    void report();
    void display(const QDateTime &value);

    QDateTime m_value;
    bool m_reported = false;
    bool m_showing = false;
    QLabel *m_heading;
    QDateEdit *m_date;
    QTimeEdit *m_time;
    QPushButton *m_today;
    QPushButton *m_tomorrow;
    QPushButton *m_done;
};
