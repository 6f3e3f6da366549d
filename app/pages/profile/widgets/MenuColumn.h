#pragma once
// The body of the account menus: a column of at most maxWidth, centred, scrolling
// when the window is shorter than the menu.

#include <QScrollArea>

class QVBoxLayout;
class QWidget;

class MenuColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit MenuColumn(int maxWidth, QWidget *parent = nullptr);
    // Adds an entry below the others (alignment as QBoxLayout::addWidget).
    void add(QWidget *widget, Qt::Alignment alignment = {});
    void addSpacing(int size);

private:
    QVBoxLayout *m_column;
};
