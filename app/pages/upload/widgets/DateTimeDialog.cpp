/*
 * Edits one date and time, held in m_value, and emits a signal at each change. An edit in a field
 * replaces just that half of m_value, while the day buttons and outside callers go through
 * setDateTime(), which writes both fields by way of display(). m_showing marks the moments when
 * the code itself fills the fields, so their change signals are not taken for the user's.
 * m_reported records whether a value has gone out yet, which Done needs to know.
 */
#include "DateTimeDialog.h"

#include "generated/S.h"
#include "theme/Theme.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

DateTimeDialog::DateTimeDialog(const std::optional<QDateTime> &start, QWidget *parent)
    : QDialog(parent)
    , m_heading(new QLabel(this))
    , m_date(new QDateEdit(this))
    , m_time(new QTimeEdit(this))
    , m_today(new QPushButton(this))
    , m_tomorrow(new QPushButton(this))
    , m_done(new QPushButton(this)) {
    setObjectName(QStringLiteral("dateTimeDialog"));
    setModal(true);
    const S &s = S::of(parent);
    const ThemeData &t = Theme::darkThemeData();
    // The drop-down calendar names days and months in the interface's language.
    setLocale(QLocale(S::defaultLocale()));
    setWindowTitle(s.select_datetime());
    setAccessibleName(s.select_datetime());
    m_heading->setText(s.select_datetime());
    m_heading->setFont(t.font(TextStyle::TitleMedium));

    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    // Wide enough for what a file name can carry, also rolled-over years.
    m_date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    m_date->setAccessibleName(s.picker_date());
    m_date->setMinimumWidth(140);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    // Stepping the hour up from 23 gives 00; the date is a separate field and stays as it is.
    m_time->setWrapping(true);
    // Arrows, typing and the wheel change it; the tiny spin arrows are no target worth having.
    m_time->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_time->setAccessibleName(s.picker_time());
    m_time->setMinimumWidth(90);
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget *field : {static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_time)}) {
        field->setFont(t.font(TextStyle::BodyLarge));
        field->setMinimumHeight(38);
    }

    m_today->setText(s.today());
    m_tomorrow->setText(s.tomorrow());
    m_done->setText(s.done());
    for (QPushButton *b : {m_today, m_tomorrow, m_done}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        // An auto-default button acts as the default while it has the focus, so Enter on Today
        // picks today; when no such button has the focus, Enter means Done.
        b->setAutoDefault(true);
    }
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(10);
    fields->addWidget(m_date, 3);
    fields->addWidget(m_time, 2);
    auto *quick = new QHBoxLayout;
    quick->setSpacing(10);
    quick->addWidget(m_today);
    quick->addWidget(m_tomorrow);
    quick->addStretch(1);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(m_done);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(m_heading);
    layout->addLayout(fields);
    layout->addLayout(quick);
    layout->addLayout(foot);
    setMinimumWidth(320);

    setTabOrder(m_date, m_time);
    setTabOrder(m_time, m_today);
    setTabOrder(m_today, m_tomorrow);
    setTabOrder(m_tomorrow, m_done);

    // An invalid start counts as none. Only the current time is cut to the minute, 14:05:37
    // becoming 14:05; a given start keeps its seconds until the time field is edited.
    QDateTime first = start && start->isValid() ? *start : QDateTime::currentDateTime();
    if (!start || !start->isValid())
        first.setTime(QTime(first.time().hour(), first.time().minute()));
    // Showing the start value leaves m_reported false, which is how Done can tell that nothing has
    // gone out yet.
    display(first);

    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (m_showing)
            return;
        // setDate() changes the day alone, so the time keeps its seconds, if it has any.
        QDateTime next = m_value;
        next.setDate(date);
        m_value = next;
        report();
    });
    connect(m_time, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        if (m_showing)
            return;
        // What the field shows is what the form gets: hours and minutes, no hidden seconds.
        QDateTime next = m_value;
        next.setTime(QTime(time.hour(), time.minute()));
        m_value = next;
        report();
    });
    // The current date is read at the click, so a picker left open past midnight still gives the
    // right day.
    connect(m_today, &QPushButton::clicked, this, [this] { setDay(QDate::currentDate()); });
    connect(m_tomorrow, &QPushButton::clicked, this, [this] { setDay(QDate::currentDate().addDays(1)); });
    connect(m_done, &QPushButton::clicked, this, [this] {
        // An untouched start is sent here once; after an earlier change the form already has the
        // value and gets no second signal.
        if (!m_reported)
            report();
        accept();
    });
    m_date->setFocus();
}

void DateTimeDialog::display(const QDateTime &value) {
    m_value = value;
    // The fields emit their change signals inside the two setters below. Without the flag, filling
    // them would report a change, and the time handler would cut the seconds from the value just
    // stored.
    m_showing = true;
    m_date->setDate(value.date());
    m_time->setTime(value.time());
    m_showing = false;
}

void DateTimeDialog::setDateTime(const QDateTime &value) {
    // An equal value is not reported, so a second click on Today sends nothing. If the start was
    // already today, the first click is silent too, and Done still reports it.
    if (!value.isValid() || value == m_value)
        return;
    display(value);
    report();
}

void DateTimeDialog::setDay(const QDate &day) {
    // The day only: a chosen time stays.
    setDateTime(QDateTime(day, m_value.time(), Qt::LocalTime));
}

void DateTimeDialog::report() {
    // Set before the signal goes out, so a receiver that closes the picker through Done does not
    // cause a second report.
    m_reported = true;
    emit dateTimeChanged(m_value);
}

void DateTimeDialog::pick(QWidget *parent, const std::optional<QDateTime> &start,
                          const std::function<void(const QDateTime &)> &onChange) {
    DateTimeDialog dialog(start, parent);
    // Calling an empty std::function throws, so an empty one is not connected. With the dialog as
    // context, the connection ends when the dialog does.
    if (onChange)
        connect(&dialog, &DateTimeDialog::dateTimeChanged, &dialog, onChange);
    // Blocks until the picker closes, so the changes reach onChange before pick() returns. How it
    // was closed is not passed on, and Escape takes nothing back.
    dialog.exec();
}
