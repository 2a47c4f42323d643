#pragma once

#include "core/reports/pickerchoice.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

namespace db {
class Connection;
}

// What a picker is opened with: the call database, the key in "Run" that
// holds the choice (the caller's; "<key>Refresh" tells it to refresh) and
// the caption above the list (Label1).
struct PickerOptions
{
    QString databasePath;
    QString databaseKey;
    QString choiceKey;
    QString label;
};

// The list with check boxes that chooses what a report shows: the outside
// lines (FrmCOOdabir) or the extensions (FrmEXTOdabir).  "Primeni" stores
// the choice, sets the refresh flag, emits applied() and closes; "Odustani"
// closes without storing.  Not modal: the caller goes on.
class ChoicePicker final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoicePicker)

public:
    ChoicePicker(reports::PickerKind kind, const PickerOptions &options, QWidget *parent = nullptr);
    ~ChoicePicker() override;

    QListWidget *list() const { return m_list; }
    // The ticks as the list shows them.
    QList<bool> ticks() const;

    // Right of the caller when it fits on the screen, else against the
    // screen's right edge; top with the caller's, kept on the screen.
    void placeBeside(const QWidget &caller);
    // The screen's top right corner.
    void placeTopRight();

public slots:
    void selectAll();
    void clearAll();
    void apply();

signals:
    void applied();

private:
    void load();

    reports::PickerKind m_kind;
    PickerOptions m_options;
    std::unique_ptr<db::Connection> m_conn;
    std::unique_ptr<reports::PickerChoice> m_choice;
    QListWidget *m_list = nullptr;
    QLabel *m_label = nullptr;
};

// The two configurations.
ChoicePicker *makeFrmCOOdabir(const PickerOptions &options, QWidget *parent = nullptr);
ChoicePicker *makeFrmEXTOdabir(const PickerOptions &options, QWidget *parent = nullptr);

} // namespace velmora
