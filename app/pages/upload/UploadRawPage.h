#pragma once
// The author's ways whose raw files wait for their content ("Upload RAW"): the list is asked
// for once per opening; each way is a card that starts the upload of its files, or, when
// one of them is not on the disk, is tinted red and leads to the list of the missing ones.
// The title bar's button sends the files of every waiting way one way after another.

#include "common/ScreenState.h"
#include "main/Screen.h"
#include "records/RawItem.h"

#include <QFrame>
#include <optional>

class AppBar;
class ApiGetBloc;
class ApiState;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RawProgressList;
class WaitingBody;

class UploadRawPageState : public ScreenState {
    Q_OBJECT
public:
    explicit UploadRawPageState(QObject *parent = nullptr);
    void load();
    const std::optional<RawUploadList> &list() const { return m_list; }

signals:
    void listChanged();

private:
    void onState(const ApiState &state);

    ApiGetBloc *m_bloc;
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
    WaitingBody *spinner() const { return m_spinner; }
    QList<RawUploadCard *> cards() const { return m_cards; }

private:
    void showList();

    UploadRawPageState *m_state;
    AppBar *m_bar;
    QToolButton *m_uploadAll;
    RawProgressList *m_progress;
    WaitingBody *m_spinner;
    QVBoxLayout *m_column;
    QList<RawUploadCard *> m_cards;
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
