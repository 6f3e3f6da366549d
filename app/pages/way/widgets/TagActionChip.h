#pragma once
// A green chip naming one tag ("Weather: Sunny"); a click opens the search with
// the tag's name as its text.

#include <QAbstractButton>

class TagActionChip : public QAbstractButton {
    Q_OBJECT
public:
    TagActionChip(qint64 kind, const QString &name, QWidget *parent = nullptr);

    qint64 kind() const { return m_kind; }
    QString name() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openSearch();

    qint64 m_kind;
    QString m_name;
};
