#pragma once

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class RecordLayoutState;

namespace db {
class Connection;
}

// "Parametri centrale": edits the record layout of the exchange, proposes
// positions from a sample record when the layout was never saved, and sets
// the per-line pulse and booking switches.  Modeless; the processing timer
// should be re-enabled when it finishes (finished()).
class FrmParametri final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmParametri)

public:
    // Asks which of several date candidates is right: title, prompt and the
    // proposed answer in; the answer, or nullopt on cancel.
    using DateQuestion = std::function<std::optional<QString>(const QString &, const QString &, const QString &)>;

    // conn gives the Log column widths and the outside lines; may be null.
    // `layout` is the run's layout state: its sample line is proposed from,
    // and saving marks it for reloading.
    FrmParametri(db::Connection *conn, RecordLayoutState &layout, QWidget *parent = nullptr);

    void setDateQuestion(DateQuestion question) { m_askDate = std::move(question); }

    // Proposes positions from the sample line (runs once after opening when
    // a sample is present).
    void PretpostaviParametre();

private:
    void buildUi();
    void loadFields();
    void loadLines();
    void checkPairs();
    void onDateSeparatorChanged(const QString &text);
    void onPulseOption();
    void onLineSelected();
    void applyLine();
    void saveAndClose();
    void selectDateFormat(const QString &format);

    db::Connection *m_conn;
    RecordLayoutState &m_layout;
    DateQuestion m_askDate;
    QList<QLineEdit *> m_text1;
    QList<QLabel *> m_rowLabels;
    QList<QLabel *> m_lblLog;
    QList<QLabel *> m_lblPozicije;
    QGroupBox *m_frameItems = nullptr;
    QGroupBox *m_framePtt = nullptr;
    QRadioButton *m_optionDa = nullptr;
    QRadioButton *m_optionNe = nullptr;
    QRadioButton *m_optionMixed = nullptr;
    QComboBox *m_cmbCO = nullptr;
    QCheckBox *m_check16KHz = nullptr;
    QCheckBox *m_checkKnjizenje = nullptr;
    QPushButton *m_cmdPrimeni = nullptr;
    QLineEdit *m_txtDateSeparator = nullptr;
    QComboBox *m_cmbDateFormat = nullptr;
    QLineEdit *m_txtTimeSep1 = nullptr;
    QLineEdit *m_txtTimeSep2 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_lblRuler = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdOdustani = nullptr;
};

} // namespace velmora
