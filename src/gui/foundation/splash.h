#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmora {

// The splash window of an interactive start: version, operating system and,
// when another instance already runs, the one-instance notice.  The timer
// (3 s), a click anywhere on it and a key press close it.
class FrmSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSplash)

public:
    explicit FrmSplash(bool otherInstanceRunning, QWidget *parent = nullptr);

    QString versionText() const;
    QString systemText() const;
    bool instanceNoticeShown() const;

    // "Operativni sistem" (message 68) followed by the system's name, or
    // "Nepoznati O.S." (message 69) when it cannot be told.
    static QString systemLine(const QString &prettyProductName);

signals:
    // The splash is closing: open the main window (or end the program).
    void done();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void finish();

    QLabel *m_version = nullptr;
    QLabel *m_system = nullptr;
    QLabel *m_instance = nullptr;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace velmora
