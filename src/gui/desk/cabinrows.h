#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class Cabins;

// The cabin rows of the main window: per cabin (control arrays, index =
// cabin - 1) its name `LblKabina`, number `Label5`, open calls `CmbLog`,
// open amount `LblCena` ("Svega"), charge and clear `CmdReset`, paid total
// `Label7` ("Total") and shift amount `Label2` ("Tekuca smena"); and the
// shift close `CmdResetSmena`.  Rows of cabins that do not exist stay
// hidden.  The rows only show `Cabins`; a double click on an amount asks
// for the room to move the calls to.
class CabinRows final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CabinRows)

public:
    explicit CabinRows(Cabins &cabins, QWidget *parent = nullptr);

    // "Zaključi Smenu" runs this.
    void setCloseShift(std::function<void()> closeShift) { m_closeShift = std::move(closeShift); }
    // Asks for the room of a transfer; an empty answer cancels.  Defaults
    // to an input box.
    void setRoomAsker(std::function<QString(const QString &question)> asker) { m_askRoom = std::move(asker); }

    // The rows as the cabins stand now.
    void refresh();
    // Transfer to a room of one cabin (the double click on its amount).
    void transfer(int cabin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QLabel *name = nullptr;
        QLabel *number = nullptr;
        QComboBox *calls = nullptr;
        QLabel *open = nullptr;
        QToolButton *reset = nullptr;
        QLabel *total = nullptr;
        QLabel *shift = nullptr;
    };

    void showRow(int cabin);

    Cabins &m_cabins;
    std::array<Row, 5> m_rows;
    QList<QWidget *> m_common;
    QPushButton *m_closeShiftButton = nullptr;
    std::function<void()> m_closeShift;
    std::function<QString(const QString &)> m_askRoom;
};

} // namespace velmora
