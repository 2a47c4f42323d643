#pragma once

#include "core/tariff/pricelisttable.h"
#include "core/tariff/tariffzones.h"
#include "gui/foundation/editorwindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora {

// "Update": the price list Tarifiranje (prefix, destination, zone, start
// price) with the chosen zone's details and the price of one minute as a
// guide; a price list can also be read from a CSV file.
class FrmUpdate final : public EditorWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmUpdate)

public:
    // What the import shows before it writes; true writes the rows.  The
    // default is a preview dialog; tests answer for the user.
    using ImportConfirmer = std::function<bool(const PriceListImport &)>;

    explicit FrmUpdate(db::Connection &conn, QWidget *parent = nullptr);

    void setImportConfirmer(ImportConfirmer confirm) { m_confirmImport = std::move(confirm); }
    // Reads the file, shows what would change and, once confirmed, writes
    // the new and changed rows in one transaction.  Returns the rows written.
    int importFile(const QString &path);

protected:
    std::vector<QStringList> readRows() override;
    void showRow(int row) override;
    void clearForNew() override;
    std::optional<Refusal> check() override;
    std::optional<Refusal> write(db::Connection &conn, int row, bool editing) override;
    QString deleteQuestion(int row) override;
    void remove(db::Connection &conn, int row) override;
    void written(bool deleted) override;
    void modeChanged() override;

private:
    void readZones();
    void showZone(const QString &code);
    void zoneChosen();
    void updatePrices();
    std::optional<TariffZone> chosenZone() const;
    void chooseImportFile();

    MasterListOptions m_masterList;
    std::vector<PriceListEntry> m_entries;
    std::vector<TariffZone> m_zones;
    int m_nameWidth = 0;
    int m_prefixWidth = 0;
    ImportConfirmer m_confirmImport;
    QString m_savedMessage;

    QComboBox *m_price = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_prefix = nullptr;
    QComboBox *m_zone = nullptr;
    QCheckBox *m_periods = nullptr;
    QLineEdit *m_start = nullptr;
    QLabel *m_interval = nullptr;
    QLabel *m_intervalCaption = nullptr;
    QLabel *m_offPeak = nullptr;
    QLabel *m_offPeakCaption = nullptr;
    QLabel *m_minTime = nullptr;
    QLabel *m_minTimeCaption = nullptr;
    QLabel *m_code = nullptr;
    QLabel *m_fixedCount = nullptr;
    QLabel *m_fixedCaption = nullptr;
    QLabel *m_normalPrice = nullptr;
    QLabel *m_offPeakPrice = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace velmora
