#pragma once

#include "core/tariff/gatewaypackages.h"
#include "gui/foundation/editorwindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableView;

namespace velmora {

// "Cenovnik Mobilna telefonija": the packages of other providers
// (PozivGateway), one package at a time, with the take-over of prefixes
// from the fixed-network price list as per-minute rows.
class FrmCenovnikGateWay final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmCenovnikGateWay)

public:
    explicit FrmCenovnikGateWay(db::Connection &conn, QWidget *parent = nullptr);

    // The package shown: its name as chosen or typed.
    QString packageName() const;
    void showPackage();

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    void clearForNew() override;
    std::optional<Refusal> check() override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    void remove(db::Connection &conn, int row) override;
    void written(bool deleted) override;

private:
    GatewayInput input() const;
    void readNames();
    void deleteMarked();
    void openTakeOver();
    void fillTakeOver();
    void takeOver();

    std::vector<GatewayRow> m_shown; // the rows of the grid
    int m_number = 0;
    bool m_rename = false;
    QString m_showAfterWrite;
    std::vector<TakeOverRow> m_takeOver;

    QComboBox *m_package = nullptr;
    QLineEdit *m_group = nullptr;
    QLineEdit *m_prefix = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_minTime = nullptr;
    QLineEdit *m_start = nullptr;
    QCheckBox *m_weekend = nullptr;

    QGroupBox *m_takeOverFrame = nullptr;
    QLineEdit *m_cut = nullptr;
    QLineEdit *m_add = nullptr;
    QLineEdit *m_filter = nullptr;
    EditorRows *m_takeOverRows = nullptr;
    QCheckBox *m_overwrite = nullptr;
};

} // namespace velmora
