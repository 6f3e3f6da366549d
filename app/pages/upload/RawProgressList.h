#pragma once
// The rows of the raw uploads, one per running upload in the holder's order: a square, the
// row's label in small type above a rounded bar, the whole percent, the throughput and time
// left of the file on the wire, and a close button (a way's row ends that way's upload, the
// all-ways row is the stop). Nothing while there are no rows; grows and shrinks over 200 ms.

#include <QList>
#include <QWidget>
#include <optional>

class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;
class RawProvider;
class RawUploadRow;

class RawProgressList : public QWidget {
    Q_OBJECT
public:
    explicit RawProgressList(RawProvider *provider, QWidget *parent = nullptr);

    static constexpr int kRowHeight = 32;
    static constexpr int kRowGap = 4;

    int rowCount() const { return int(m_rows.size()); }
    RawUploadRow *row(int index) const { return m_rows.value(index); }
    int targetHeight() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    RawProvider *m_provider;
    QVBoxLayout *m_layout;
    QList<RawUploadRow *> m_rows;
    QPropertyAnimation *m_grow;
};

class RawUploadRow : public QWidget {
    Q_OBJECT
public:
    explicit RawUploadRow(QWidget *parent = nullptr);

    void setEntry(const QString &wayId, const QString &label, double value, double bytesPerSecond,
                  std::optional<qint64> secondsLeft, bool onWire);
    QString wayId() const { return m_wayId; }
    QString label() const { return m_label; }
    double value() const { return m_value; }
    QString percentText() const;
    QString rateText() const { return m_rate; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void closeRequested(const QString &wayId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_wayId;
    QString m_label;
    double m_value = 0;
    QString m_rate;
    QToolButton *m_close;
};
