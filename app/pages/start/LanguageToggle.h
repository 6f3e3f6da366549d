#pragma once
// Two-position language switch: "Русский" (0) and "English" (1). It reads the
// stored language when created (loadLocate) and sets the shared locale when moved.

#include <QWidget>

class QPushButton;

class LanguageToggle : public QWidget {
    Q_OBJECT
public:
    explicit LanguageToggle(QWidget *parent = nullptr);
    int selectLang() const { return m_selectLang; }
    // Moves the toggle as a click would: stores the position, then sets the locale.
    void select(int position);

signals:
    void positionChanged(int position);

private:
    void loadLocate();
    void updateButtons();
    QPushButton *m_ru;
    QPushButton *m_en;
    int m_selectLang = 0;
};
