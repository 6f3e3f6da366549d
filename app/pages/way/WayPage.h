#pragma once
// The page of one way: preview video, date, author, address, tags and texts, the
// project and share buttons, and for a way on sale its price with the cart controls.

#include "main/Screen.h"
#include "records/LorVanPageModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class ApiState;
class AppBar;
class DriveModel;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SimpleProfileModel;
class WayPageState;

class WayPage : public Screen {
    Q_OBJECT
public:
    explicit WayPage(const QString &wayId, QWidget *parent = nullptr);
    ~WayPage() override;

    WayPageState *state() const { return m_state; }
    // The model of the last answer shown; none before the first or after a bad one.
    const std::optional<LorVanPageModel> &model() const { return m_model; }

    // The sale panel's price: roubles for nobody signed in or a viewer from "RU", else euros.
    static QString priceText(const DriveModel &way, const std::optional<SimpleProfileModel> &viewer);
    // Whether the sale panel names the video's duration: only for a content type about video.
    static bool showsVideoDuration(const DriveModel &way);

    // Asks for the page again, unless a reload asked for by the user is already under way.
    void reload();

    void rebuild() override;
    void setCovered(bool covered) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> requestPage();
    QCoro::Task<> toggleProject();
    QCoro::Task<> openCart();
    QCoro::Task<> openEdit();
    QCoro::Task<> openMenu();
    void openChannel();
    void openPurchases();
    void share();
    void goBack();

    void onPageState(const ApiState &state);
    void onProjectState(const ApiState &state);
    void onCartState(const ApiState &state);
    void applyModel(const LorVanPageModel &model);
    void setBody(QWidget *body);
    QWidget *buildContent();
    QWidget *buildSalePanel();
    void fillProjectCell();
    void fillCartCell();
    void updateTitleButtons();
    void parkPlayer();
    void pausePlayer();
    void playPlayer();

    WayPageState *m_state;
    AppBar *m_bar;
    QToolButton *m_back;
    QToolButton *m_edit;
    QToolButton *m_cart;
    QLabel *m_badge;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_playerBox;
    QPointer<QWidget> m_projectCell;
    QPointer<QWidget> m_cartCell;
    QPointer<QWidget> m_filteredWindow;
    std::optional<LorVanPageModel> m_model;
    QString m_source; // the address the player has open
    bool m_covered = false;
};
