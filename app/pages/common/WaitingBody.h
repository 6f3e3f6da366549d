#pragma once
// What stands where a screen waits for the server: the spinner and, when no answer has
// come for a few seconds, the line saying that the server is slow with "Retry" (the
// screen sends its request again) and "Back" (leaves the screen, as its back arrow does).
// The delay counts while the body is shown, and from the start each time it is shown
// again or retried. The screen replaces the body by what the answer brings, whenever
// that arrives.

#include <QWidget>

class QAbstractButton;
class QLabel;
class QTimer;
class Spinner;

class WaitingBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlowAfterMs = 8000;

    explicit WaitingBody(int spinnerDiameter = 36, QWidget *parent = nullptr);

    // The delay of the bodies made from now on (tests shorten it).
    static void setSlowAfterMs(int ms);
    static int slowAfterMs();

    // The slow line and its buttons are shown.
    bool slowShown() const;
    QAbstractButton *retryButton() const { return m_retry; }
    QAbstractButton *backButton() const { return m_back; }
    // Spinner alone again, the delay anew.
    void restart();

signals:
    void retryRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showSlow();
    // Texts in the language of the moment the line shows.
    void retranslate();

    Spinner *m_spinner;
    QWidget *m_slow;
    QLabel *m_message;
    QAbstractButton *m_retry;
    QAbstractButton *m_back;
    QTimer *m_timer;
};
