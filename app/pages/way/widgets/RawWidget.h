#pragma once
// The author's raw files on the way page: a rounded translucent card "RAW:" with one bar
// per file. A bar's text is the file's local path; a click shows the folder that holds it
// in the system's file manager; a file with a description has an info button that opens it.

#include "records/RawData.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

class RawButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 45;

    RawButton(const QString &text, std::function<void()> action, std::optional<QString> info = std::nullopt,
              QWidget *parent = nullptr);

    QPushButton *textButton() const { return m_text; }
    // Null when the file has no description.
    QToolButton *infoButton() const { return m_info; }

    // Shows the folder of the file at localLink; "-" (no known path) does nothing.
    static QCoro::Task<> openFolderOf(QString localLink);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_text;
    QToolButton *m_info = nullptr;
};

class RawWidget : public QWidget {
    Q_OBJECT
public:
    explicit RawWidget(const QList<RawData> &raws, QWidget *parent = nullptr);
    QList<RawButton *> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RawButton *> m_buttons;
};
