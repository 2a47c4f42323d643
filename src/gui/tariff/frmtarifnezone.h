/*
 * Declares the tariff zone editor: the EditorWindow hooks it overrides to read, show, check, write
 * and delete zone rows, and the field widgets those hooks fill and read. The private slots keep
 * the fixed-count form and the guide minute price in step with the fields.
 */
#pragma once

#include "core/tariff/tariffzones.h"
#include "gui/foundation/editorwindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora {

// "Tarifne zone": the tariff zones of Tarif, with the price of one minute
// of conversation at a chosen impulse price as a guide.
class FrmTarifneZone final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmTarifneZone)

public:
    explicit FrmTarifneZone(db::Connection &conn, QWidget *parent = nullptr);

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    void clearForNew() override;
    std::optional<Refusal> check() override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    std::optional<Refusal> checkDelete(int row) override;
    QString deleteQuestion(int row) override;
    void remove(db::Connection &conn, int row) override;
    void written(bool deleted) override;

private:
    ZoneInput input() const;
    void fixedCountToggled(bool on);
    void updatePrice();

    // Impulse price used only for the guide minute prices, never stored.
    QComboBox *m_price = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_interval = nullptr;
    QLineEdit *m_offPeak = nullptr;
    QLineEdit *m_minTime = nullptr;
    // Fixed impulse count, shown only while m_fixed is checked.
    QLineEdit *m_count = nullptr;
    QCheckBox *m_periods = nullptr;
    QCheckBox *m_fixed = nullptr;
    QLabel *m_minute = nullptr;
    QLabel *m_minuteVat = nullptr;
};

} // namespace velmora
