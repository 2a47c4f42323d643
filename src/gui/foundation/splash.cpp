/*
 * Shows a frameless splash with the product name, version, system line and, when another instance
 * runs, a red notice. A single-shot 3-second timer, a mouse press on the window or any label, a
 * key press and a close all call finish, which hides the splash and emits done once.
 */
#include "splash.h"

#include "core/foundation/logs.h"
#include "gui/foundation/plaintext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace velmora {

FrmSplash::FrmSplash(bool otherInstanceRunning, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    auto *title = new QLabel(QStringLiteral("Velmora"), this);
    title->setObjectName(QStringLiteral("LblProductName"));
    QFont f = title->font();
    // The title is twice the default point size, in bold.
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    // Only major and minor are shown: an application version "3.7.2" gives "Version 3.7".
    m_version = new QLabel(QStringLiteral("Version %1.%2").arg(v.majorVersion()).arg(v.minorVersion()), this);
    m_version->setObjectName(QStringLiteral("LblVersion"));
    m_system = new QLabel(systemLine(QSysInfo::prettyProductName()), this);
    m_system->setObjectName(QStringLiteral("LblPlatform"));
    m_instance = new QLabel(
        QStringLiteral("!!! Jedna instanca ove aplikacije je u memoriji. Ne mozete startovati vise od jedne"), this);
    m_instance->setObjectName(QStringLiteral("LblInstance"));
    m_instance->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); font-weight: bold"));
    m_instance->setVisible(otherInstanceRunning);
    // The system line comes from the system or the interface-text file.
    for (QLabel *l : {title, m_version, m_system, m_instance}) {
        makePlain(l);
        layout->addWidget(l);
        // Through eventFilter a press on any label also ends the splash, and the press goes no
        // further.
        l->installEventFilter(this);
    }
    if (otherInstanceRunning) {
        UpisiGresku(QStringLiteral("Startovanje Velmoraa"), QStringLiteral("Jedna instanca programa je već u memoriji"));
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &FrmSplash::finish);
    m_timer.start();
}

QString FrmSplash::systemLine(const QString &prettyProductName)
{
    const QString name = prettyProductName.trimmed();
    // An empty name, or "unknown" in any case, gives message 69; otherwise message 68, a blank and
    // the trimmed name.
    if (name.isEmpty() || name.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return MessageOr(69, QStringLiteral("Nepoznati O.S."));
    return MessageOr(68, QStringLiteral("Operativni sistem")) + u' ' + name;
}

QString FrmSplash::versionText() const
{
    return m_version->text();
}

QString FrmSplash::systemText() const
{
    return m_system->text();
}

bool FrmSplash::instanceNoticeShown() const
{
    // isHidden rather than isVisible, so the answer holds before the splash is shown.
    return !m_instance->isHidden();
}

void FrmSplash::finish()
{
    // Timer, click, key and close can all arrive; m_done makes done fire only once.
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    hide();
    emit done();
}

void FrmSplash::mousePressEvent(QMouseEvent *)
{
    finish();
}

void FrmSplash::keyPressEvent(QKeyEvent *)
{
    finish();
}

void FrmSplash::closeEvent(QCloseEvent *e)
{
    finish();
    e->accept();
}

bool FrmSplash::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        finish();
        // Returning true consumes the press, so the label does not handle it.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace velmora
