#pragma once
// The application root: hosts the screen stack, the router, the snack-bar host,
// and rebuilds every screen in the new language when the shared locale changes.

#include <QCoro/QCoroTask>
#include <QWidget>

class QStackedWidget;
class PostProvider;
class RawProvider;
class Router;
class SnackBarHost;

class Main : public QWidget {
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    // Navigates to the first location and reports when the first screen stands.
    QCoro::Task<> start(QString initialLocation = QStringLiteral("/"));
    bool started() const { return m_started; }

    Router *router() const { return m_router; }
    SnackBarHost *snackBarHost() const { return m_snackBars; }
    // The upload queue of the run.
    PostProvider *uploads() const { return m_uploads; }
    // The raw file uploads of the run.
    RawProvider *rawUploads() const { return m_rawUploads; }
    QStackedWidget *stack() const { return m_stack; }

signals:
    void firstScreenReady();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLocale();

    QStackedWidget *m_stack;
    Router *m_router;
    SnackBarHost *m_snackBars;
    PostProvider *m_uploads = nullptr;
    RawProvider *m_rawUploads = nullptr;
    bool m_started = false;
};
