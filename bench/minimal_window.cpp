// The yardstick for start-up: a plain Qt Widgets program that opens an empty
// window and leaves once that window has painted.

#include <QApplication>
#include <QWidget>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_done) {
            m_done = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Window w;
    w.setWindowTitle(QStringLiteral("minimal"));
    w.setGeometry(10, 10, 1280, 720);
    w.show();
    return app.exec();
}
