/*
 * Keeps one position, m_selectLang, and makes both buttons follow it through updateButtons. The
 * position comes from the stored language_code, read asynchronously at the end of the constructor,
 * or from select, which button clicks also reach. Only select hands the choice to LocaleProvider;
 * the initial read just reports it through positionChanged.
 */
#include "LanguageToggle.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "main/LocaleProvider.h"

#include <QButtonGroup>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
QPushButton *segment(const QString &text, const QString &name) {
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(34);
    b->setMinimumWidth(104);
    return b;
}
} // namespace

LanguageToggle::LanguageToggle(QWidget *parent)
    : QWidget(parent)
    , m_ru(segment(QStringLiteral("Русский"), QStringLiteral("langRu")))
    , m_en(segment(QStringLiteral("English"), QStringLiteral("langEn"))) {
    setObjectName(QStringLiteral("languageToggle"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_ru, 0);
    group->addButton(m_en, 1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_ru);
    row->addWidget(m_en);
    // idClicked comes from clicks, not from setChecked, so updateButtons cannot lead back into
    // select.
    connect(group, &QButtonGroup::idClicked, this, &LanguageToggle::select);
    updateButtons();
    loadLocate();
}

void LanguageToggle::loadLocate() {
    QCoro::connect(Facilities::settingsStore().read(QStringLiteral("language_code")), this,
                   [this](const std::optional<QString> &code) {
                       // Anything but "en", a missing value included, gives position 0.
                       m_selectLang = code == QStringLiteral("en") ? 1 : 0;
                       updateButtons();
                       emit positionChanged(m_selectLang);
                   });
}

void LanguageToggle::select(int position) {
    m_selectLang = position;
    updateButtons();
    emit positionChanged(position);
    LocaleProvider::shared().setLocale(position == 1 ? QStringLiteral("en") : QStringLiteral("ru"));
}

void LanguageToggle::updateButtons() {
    // The group is exclusive and ignores unchecking its checked button: going from 0 to 1, this
    // call does nothing and the next one unchecks m_ru.
    m_ru->setChecked(m_selectLang == 0);
    m_en->setChecked(m_selectLang == 1);
}
