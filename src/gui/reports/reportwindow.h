#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace velmora {

class PeriodFrame;

namespace db {
class Connection;
}

// The pattern every report window follows: the period frame, a filter area
// the window fills, the grid over a lazily fetching model, the count and
// total line, the print and preview buttons in one row with "Kraj", columns
// that keep their proportions (FitColumns) and the look of a report over
// earlier data.  A window states its filters, model, columns and buttons;
// the rest is here.
class ReportWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    ReportWindow(const QString &objectName, const QString &caption, QWidget *parent = nullptr);
    ~ReportWindow() override;

    PeriodFrame *period() const { return m_period; }
    QTableView *grid() const { return m_grid; }
    QLabel *countLabel() const { return m_count; }
    QLabel *totalLabel() const { return m_total; }

protected:
    // Filters go into this grid, right of the period frame.
    QGridLayout *filterLayout() const { return m_filters; }

    // The number and working-hours filters of the call reports: the prefix
    // list `TxtBiraniBroj`, the except list `TxtOsimBroja` (each refreshes
    // while `CheckOdziv` is checked), `CheckOdziv` itself, and the frame
    // "Pozivi Obavljeni" with `Check1` and `Check2`, both checked.  The
    // fields take rows `row` to `row` + 2 of the filter grid, the frame
    // column `frameColumn`.
    struct CallFilters
    {
        QLineEdit *dialled = nullptr;
        QLineEdit *except = nullptr;
        QCheckBox *autoRefresh = nullptr;
        QGroupBox *hoursFrame = nullptr;
        QCheckBox *inHours = nullptr;
        QCheckBox *outHours = nullptr;
    };
    CallFilters addCallFilters(int row, int frameColumn, const std::function<void()> &refresh);
    // The grid's model and each column's width in twips (0 hides it).
    void setModel(QAbstractItemModel *model, const QList<int> &twips);
    // A print or preview button, added left of the ones before it, so the
    // row reads right to left from "Kraj".
    QPushButton *addPrintButton(const char *name, const QString &text, const QString &toolTip = QString());
    // Earlier-data look: caption + "  [Rezervna kopija]" and the backup
    // colour; otherwise the normal window colour.
    void applyLook(bool earlierData);
    void setCountText(const QString &count, const QString &total = QString());
    // The caption before the count ("Ukupno poziva:" unless set).
    void setCountCaption(const QString &caption);
    // Windows without a price show no total.
    void hideTotal();

    // Runs a query that may take long: the window keeps its events going,
    // after a moment a progress box with "Prekini" appears, and cancelling
    // stops the statement (it then throws as a failed statement would, and
    // the work reports it).  Returns false when the user cancelled.
    bool runLong(db::Connection &conn, const std::function<void()> &work);

    void resizeEvent(QResizeEvent *event) override;
    // The columns follow the grid's own width, which is known only once the
    // layout has placed it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each visible column gets 0.97 x its share of the grid's width.
    void FitColumns();

    QString m_caption;
    PeriodFrame *m_period = nullptr;
    QGridLayout *m_filters = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_countCaption = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_totalCaption = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_buttons = nullptr;
    QList<int> m_twips;
    bool m_running = false;
};

} // namespace velmora
