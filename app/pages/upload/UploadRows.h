#pragma once
// The rows both upload lists draw (the preview queue's and the raw uploads'): one painted
// row per upload, a square, an optional label in small type above a rounded bar, the whole
// percent, the throughput and time left of the file on the wire, and a button that ends the
// upload. The column grows and shrinks over 200 ms and stands hidden while it has no rows.

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

struct UploadRowEntry {
    QString key; // what the list's owner knows the upload by
    QString label;
    double value = 0; // 0 to 1
    double bytesPerSecond = 0;
    std::optional<qint64> secondsLeft;
    bool onWire = false; // a file is being sent: throughput and time left are shown
};

class UploadRow : public QWidget {
    Q_OBJECT
public:
    explicit UploadRow(QWidget *parent = nullptr);

    void setEntry(const UploadRowEntry &entry);
    QString key() const { return m_key; }
    // The key as the preview queue's job id, and as the raw uploads' way id.
    int id() const { return m_key.toInt(); }
    QString wayId() const { return m_key; }
    QString label() const { return m_label; }
    double value() const { return m_value; }
    QString percentText() const;
    // Throughput and time left, empty while no file is on the wire.
    QString rateText() const { return m_rate; }
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_cancel; }

signals:
    void cancelRequested(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
    QString m_label;
    double m_value = 0;
    QString m_rate;
    QToolButton *m_cancel;
};

class UploadRowList : public QWidget {
    Q_OBJECT
public:
    explicit UploadRowList(QWidget *parent = nullptr);

    static constexpr int kRowHeight = 32;
    static constexpr int kRowGap = 4;

    int rowCount() const { return int(m_rows.size()); }
    UploadRow *row(int index) const { return m_rows.value(index); }
    // The height the list is growing or shrinking to.
    int targetHeight() const;

signals:
    void cancelRequested(const QString &key);

protected:
    // The rows as they stand now, in order.
    void showEntries(const QList<UploadRowEntry> &entries);
    // Called for a language change: the owner shows its entries again.
    virtual void refresh() = 0;
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QList<UploadRow *> m_rows;
    QPropertyAnimation *m_grow;
};
