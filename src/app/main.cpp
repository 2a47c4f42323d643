#include "foundation/appfolder.h"
#include "foundation/keappini.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::AppFolder::init(QString::fromLocal8Bit(argv[0]));
    velmora::settings().setAppIniFileName(velmora::AppFolder::settingsFilePath());
    QLabel label(QStringLiteral("Velmora"));
    label.show();
    return app.exec();
}
