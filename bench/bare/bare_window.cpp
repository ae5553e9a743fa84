// The floor of bench_startup: a bare Qt window with a label and a line edit,
// linked only with Qt Widgets.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Boş pencere"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Şifre :"), &window));
    layout->addWidget(new QLineEdit(&window));
    window.resize(409, 324);
    window.show();
    return app.exec();
}
