#pragma once
// One project in the projects module: a rounded row 70 high with the square that
// makes it the current project (green when it is), its name (opens its ways) and
// the archive button, which is not there yet.

#include <QFrame>

class QToolButton;
class TextButton;

class ProjectWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    ProjectWidget(const QString &uuid, const QString &title, bool selected, QWidget *parent = nullptr);

    QString uuid() const { return m_uuid; }
    bool isSelected() const { return m_selected; }
    QToolButton *selectButton() const { return m_select; }
    TextButton *titleButton() const { return m_title; }
    QToolButton *archiveButton() const { return m_archive; }

signals:
    void selectClicked(const QString &uuid);
    void openClicked(const QString &uuid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_uuid;
    bool m_selected;
    QToolButton *m_select;
    TextButton *m_title;
    QToolButton *m_archive;
};
