#pragma once
// The rows of the upload queue, one per job in queue order: a square, a rounded bar with
// the job's progress, the whole percent, what the file on the wire moves at and how long
// it has left, and a button that ends the job. Nothing while the queue is empty; the list
// grows and shrinks over 200 ms.

#include <QList>
#include <QWidget>
#include <optional>

class PostProvider;
class QPropertyAnimation;
class QVBoxLayout;
class UploadRow;

class PostProgressList : public QWidget {
    Q_OBJECT
public:
    explicit PostProgressList(PostProvider *provider, QWidget *parent = nullptr);

    static constexpr int kRowHeight = 32;
    static constexpr int kRowGap = 4;

    int rowCount() const { return int(m_rows.size()); }
    UploadRow *row(int index) const { return m_rows.value(index); }
    // The height the list is growing or shrinking to.
    int targetHeight() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    PostProvider *m_provider;
    QVBoxLayout *m_layout;
    QList<UploadRow *> m_rows;
    QPropertyAnimation *m_grow;
};

// One row; painted, with the cancel button as a child.
class UploadRow : public QWidget {
    Q_OBJECT
public:
    explicit UploadRow(QWidget *parent = nullptr);

    void setEntry(int id, double value, double bytesPerSecond, std::optional<qint64> secondsLeft,
                  bool onWire);
    int id() const { return m_id; }
    double value() const { return m_value; }
    QString percentText() const;
    // Throughput and time left, empty while no file is on the wire.
    QString rateText() const { return m_rate; }
    class QToolButton *cancelButton() const {
        return m_cancel;
    }

signals:
    void cancelRequested(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_id = -1;
    double m_value = 0;
    QString m_rate;
    class QToolButton *m_cancel;
};
