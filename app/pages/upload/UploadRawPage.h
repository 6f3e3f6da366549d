#pragma once
// The list goes through an account gate: nobody signed in shows the sign-in screen in place.
// The author's ways whose raw files wait for their content ("Upload RAW"): the list is asked
// for once per opening; each way is a card that starts the upload of its files, or, when
// one of them is not on the disk, is tinted red and leads to the list of the missing ones.
// The title bar's button sends the files of every waiting way one way after another.

#include "common/ScreenState.h"
#include "main/Screen.h"
#include "records/RawItem.h"

#include <QFrame>
#include <optional>

class AccountGate;
class AppBar;
class ApiState;
class QStackedLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RawProgressList;
class WaitingBody;

// Holds the list once it has been read; tells a failed request for 5 s.
class UploadRawPageState : public ScreenState {
    Q_OBJECT
public:
    using ScreenState::ScreenState;
    const std::optional<RawUploadList> &list() const { return m_list; }
    void takeAnswer(const ApiState &answer);
    void listFailed(const QString &text);

private:
    std::optional<RawUploadList> m_list;
};

// One waiting way.
class RawUploadCard : public QFrame {
    Q_OBJECT
public:
    explicit RawUploadCard(const RawUploadItem &item, QWidget *parent = nullptr);
    void rebuild();
    bool missingFiles() const { return m_missing; }
    QToolButton *button() const { return m_button; }
    const RawUploadItem &item() const { return m_item; }

signals:
    void uploadClicked(const RawUploadItem &item);
    void missingClicked(const RawUploadItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RawUploadItem m_item;
    bool m_missing;
    QLabel *m_street;
    QLabel *m_count;
    QToolButton *m_button;
};

class UploadRawPage : public Screen {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1000;

    explicit UploadRawPage(QWidget *parent = nullptr);
    void rebuild() override;

    UploadRawPageState *state() const { return m_state; }
    QToolButton *uploadAllButton() const { return m_uploadAll; }
    RawProgressList *progressList() const { return m_progress; }
    AccountGate *gate() const { return m_gate; }
    // The spinner shown now (while the list is on its way, or after it failed); null once
    // the list stands.
    WaitingBody *spinner() const;
    // The cards of the list shown now.
    QList<RawUploadCard *> cards() const;

private:
    QWidget *listBody(const ApiState &answer);
    void onGateChanged();

    UploadRawPageState *m_state;
    AppBar *m_bar;
    QToolButton *m_uploadAll;
    RawProgressList *m_progress;
    AccountGate *m_gate;
    QStackedLayout *m_body;
    WaitingBody *m_failedWaiting = nullptr;
};

// The local paths of a way's raw files that are not on the disk, one a line.
class RawMissingFiles : public Screen {
    Q_OBJECT
public:
    explicit RawMissingFiles(QList<RawItem> items, QWidget *parent = nullptr);
    void rebuild() override;
    QStringList lines() const { return m_lines; }

private:
    AppBar *m_bar;
    QStringList m_lines;
};
