#pragma once
// The description of one bought raw file, as selectable text under the title "File Info".

#include "main/Screen.h"

class AppBar;
class QLabel;

class OpenInfoRawFilePage : public Screen {
    Q_OBJECT
public:
    explicit OpenInfoRawFilePage(const QString &info, QWidget *parent = nullptr);
    void rebuild() override;

    QLabel *textLabel() const { return m_text; }
    AppBar *titleBar() const { return m_bar; }

private:
    AppBar *m_bar;
    QLabel *m_text;
};
