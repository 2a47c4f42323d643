#pragma once

// Answers every message box that a window opens while the catcher lives and
// keeps the boxes' texts, so a test can press a button that warns and then
// read what the user was told.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace velmora::testing {

class MessageBoxCatcher final
{
public:
    MessageBoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    MessageBoxCatcher(const MessageBoxCatcher &) = delete;
    MessageBoxCatcher &operator=(const MessageBoxCatcher &) = delete;

    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace velmora::testing
