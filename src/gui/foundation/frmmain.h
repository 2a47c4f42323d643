#pragma once

#include "core/foundation/mainwindowrules.h"
#include "core/foundation/statusline.h"
#include "gui/foundation/deskactions.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;

namespace velmora {

class DeskHost;
class ErrorSink;
struct LblLogState;

// The main window: menus with the operator's rights, the status line
// `LblLog`, the blinking notice `LblObavestenje`, the caption with operator
// and run mode, and the notification-area icon.  The program's life (timers,
// input, shutdown) belongs to the application; the window asks it through
// its `DeskHost` and only shows what core decides.
class FrmMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmMain)

public:
    // The host stays with the window for its life.
    explicit FrmMain(DeskHost &host, QWidget *parent = nullptr);
    ~FrmMain() override;

    // The menu's commands, one action per item: windows register what
    // theirs do (an item stays visible but disabled until then), modes of
    // the run block them.
    DeskActions &actions() { return *m_actions; }

    // Start-up pieces the application calls: hotel mode menus, report menus
    // of the booked call kinds, report menus of the log files, the icon.
    void applyHotelMode(bool hotel);
    void setCallReportsVisible(bool incoming, bool internal);
    void updateLogFileMenus();
    void addTrayIcon();
    void removeTrayIcon();
    // Cabin rows take room only where there are cabins: the window gets the
    // default height of its kind (without cabins, no more than its rows
    // need) and stays resizable either way.
    void setCabinsShown(bool shown);
    // The cabin rows, placed into the cabin area (the window owns them).
    void setCabinRows(QWidget *rows);
    // A frame of the window that shows and hides itself (the bill frame),
    // placed above the cabin area; the window owns it.
    void addFrame(QWidget *frame);
    static constexpr int HeightWithCabins = 420;
    static constexpr int HeightWithoutCabins = 260;

    // While nobody is logged in the window shows nothing of the calls: the
    // status line, the totals, the notice and the cabin rows stay blank
    // (what arrives meanwhile is kept and shown once somebody logs in).
    void setCallsHidden(bool hidden);
    bool callsHidden() const { return m_callsHidden; }
    // The notice as last set (also while hidden).
    QString notice() const { return m_notice; }
    // "Options -> Operateri": the captions, as shown, of the menu that holds
    // the item and of the item, without their mnemonics.
    QString menuPath(const QString &itemName) const;

    StatusLine &statusLine() { return m_status; }
    const StatusLine &statusLine() const { return m_status; }
    QAction *menuAction(const QString &name) const;
    QMenu *izvestajMenu() const { return m_izvestaj; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Notification-area callback (public so that it can be driven without
    // a tray).
    void handleTrayMessage(TrayMessage message);
    // The two exit commands.
    void exitCommand(ExitCommand command);
    // Closes and shuts down without asking (service-mode end).
    void closeWithoutQuestion();
    // The About box with the organisation's name, not yet shown (the menu
    // item opens it).
    static QMessageBox *createAboutBox(const QString &organisation, QWidget *parent);
    // Start-up found language.ini: the menus, captions and the status
    // line's banner read it.
    void applyInterfaceTexts();

public Q_SLOTS:
    // The periodic refresh: status line, blinking notice, rights, caption.
    void refreshStatus();
    // The last record as the pipeline shows it.
    void showRecord(const QString &text);
    void setRecordColour(StatusColour colour);
    void setRecordStruckThrough(bool struck);
    void setRecordCount(int count);
    // The pipeline's whole view of the last-record line.
    void showLblLog(const velmora::LblLogState &state);
    // Keeps the last record readable for the next refreshes.
    void holdStatus(int ticks = StatusLine::HoldTicks);
    void setNotice(const QString &text);
    void clearNotice();
    void setImageParametriVisible(bool visible);
    // "Nepoznati Brojevi": shown once unknown numbers were written, hidden
    // when there are none to show.
    void setUnknownNumbersMenuVisible(bool visible);
    // The hotel logo changed: the picture Image2 at the right edge.
    void setLogo(const QString &path);
    // Running totals of the housekeeping timer; a click on one asks for a
    // new count (totalClicked).
    void setTotals(const QString &utroseno, const QString &naplaceno);
    // The network input's state: ImageTCPConnected / ImageTCPNotConnected.
    void setNetworkConnected(bool connected);
    // The billing link is writing a call: the picture Image1.
    void setBillingSending(bool sending);
    // The record layout dialog, modeless and only once: opened again it is
    // brought to the front with its state.
    void openParametri();

Q_SIGNALS:
    // The layout dialog was closed (saved or cancelled).
    void parametriClosed();
    void totalClicked();
    // Each notice as it reaches LblObavestenje, once per arrival.
    void noticeShown(const QString &text);

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildWidgets();
    void buildMenus();
    void activate();
    void paintStatus();
    void setTrayMenuVisible(bool visible);
    void restoreFromTray();
    void showAbout();
    bool canHide() const;

    StatusLine m_status;
    DeskActions *m_actions = nullptr;
    QMenu *m_izvestaj = nullptr;
    QLabel *m_lblLog = nullptr;
    QLabel *m_lblObavestenje = nullptr;
    QLabel *m_image2 = nullptr;
    QLabel *m_imageParametri = nullptr;
    QWidget *m_cabinArea = nullptr;
    QLabel *m_lblUtroseno = nullptr;
    QLabel *m_lblNaplaceno = nullptr;
    QLabel *m_captionNaplaceno = nullptr;
    QLabel *m_imageConnected = nullptr;
    QLabel *m_imageNotConnected = nullptr;
    QLabel *m_image1 = nullptr;
    QWidget *m_cabinRows = nullptr;
    QString m_utroseno;
    QString m_naplaceno;
    QString m_notice;
    bool m_callsHidden = false;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<ErrorSink> m_sink;

    DeskHost &m_host;
    QPointer<QDialog> m_parametri;

    void applyOperator();
    void paintTotals();

    bool m_operatorApplied = false;
    bool m_firstActivation = true;
    bool m_cabinsShown = false;
    bool m_shutDown = false;
    bool m_exitConfirmed = false;
};

} // namespace velmora
