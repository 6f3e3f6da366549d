// The yardstick for start-up: a plain Qt Widgets program that opens an empty
// window and leaves once that window has painted.
//
// With --text the window also shows a title and a paragraph in the rules screen's family and
// sizes: what any window with words pays that the empty one does not (Qt's font database,
// fontconfig's matching, FreeType faces, HarfBuzz shaping, glyphs drawn). It measures that
// floor; the ratios are taken against the empty window. Each --load=PATH is a library opened
// once the application object stands, as the host opens the app library: what loading the
// libraries the app links costs, apart from the app's own code.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <dlfcn.h>
#endif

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

void addText(QWidget *window) {
    auto *layout = new QVBoxLayout(window);
    auto *title = new QLabel(QStringLiteral("User agreement"));
    QFont titleFont(QStringLiteral("Roboto"));
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto *body =
        new QLabel(QStringLiteral("I agree with the end user licence agreement and the privacy policy."));
    QFont bodyFont(QStringLiteral("Roboto"));
    bodyFont.setPixelSize(13);
    body->setFont(bodyFont);
    body->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addStretch(1);
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    bool text = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            text = true;
        }
#ifndef _WIN32
        else if (std::strncmp(argv[i], "--load=", 7) == 0 && !dlopen(argv[i] + 7, RTLD_LAZY | RTLD_LOCAL)) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
#endif
    }
    Window w;
    w.setWindowTitle(QStringLiteral("minimal"));
    w.setGeometry(10, 10, 1280, 720);
    if (text)
        addText(&w);
    w.show();
    return app.exec();
}
