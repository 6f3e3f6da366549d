#pragma once
// The three filter buttons a user's channel page shows in a row: left (outer
// corners rounded by 30), middle ("Preview", square) and right (outer corners
// rounded by 30). Each takes an equal share of the row, shows its label centred
// in the small title style, and runs its action when clicked. They are checkable:
// the chosen one stands in the theme's selected green, the others in its unselected
// slate, so the row tells which filter the list follows.

#include <QAbstractButton>
#include <functional>

class ChannelFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Side { Left, Middle, Right };
    static constexpr qreal kRadius = 30;

    ChannelFilterButton(Side side, const QString &label, std::function<void()> action,
                        QWidget *parent = nullptr);

    Side side() const { return m_side; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Side m_side;
};

class Channel_Post_Left_Filter_Btn : public ChannelFilterButton {
    Q_OBJECT
public:
    Channel_Post_Left_Filter_Btn(const QString &label, std::function<void()> action,
                                 QWidget *parent = nullptr)
        : ChannelFilterButton(Side::Left, label, std::move(action), parent) {}
};

class Channel_Post_Filter_Btn : public ChannelFilterButton {
    Q_OBJECT
public:
    explicit Channel_Post_Filter_Btn(std::function<void()> action, QWidget *parent = nullptr)
        : ChannelFilterButton(Side::Middle, QStringLiteral("Preview"), std::move(action), parent) {}
};

class Channel_Post_Right_Filter_Btn : public ChannelFilterButton {
    Q_OBJECT
public:
    Channel_Post_Right_Filter_Btn(const QString &label, std::function<void()> action,
                                  QWidget *parent = nullptr)
        : ChannelFilterButton(Side::Right, label, std::move(action), parent) {}
};
