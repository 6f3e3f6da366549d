#pragma once
// One raw file of a bought way: its number in the way's list (from 1), a download button
// and an information button, on the theme's button gradient.

#include <QWidget>

class QLabel;
class QToolButton;

class RawChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 48;

    RawChip(int number, const QString &rawId, QWidget *parent = nullptr);
    void rebuild();

    int number() const { return m_number; }
    QString rawId() const { return m_rawId; }
    QToolButton *downloadButton() const { return m_download; }
    QToolButton *infoButton() const { return m_info; }
    // While the file's address is on its way the download button shows it is busy.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

signals:
    void downloadClicked();
    void infoClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    QString m_rawId;
    bool m_busy = false;
    QLabel *m_label;
    QToolButton *m_download;
    QToolButton *m_info;
};
