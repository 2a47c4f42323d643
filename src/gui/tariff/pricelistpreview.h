#pragma once

#include "core/tariff/pricelisttable.h"

#include <QDialog>

namespace velmora {

// What a price-list import would change, before anything is written: the
// new, changed and unchanged rows and every line that cannot be read.
class PriceListPreview final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceListPreview)

public:
    PriceListPreview(const PriceListImport &import, QWidget *parent = nullptr);

    // Shows the preview; true when the user chose to write the rows.
    static bool confirm(const PriceListImport &import, QWidget *parent);
    // One line per unreadable line of the file: "Red <n>: <why>".
    static QStringList errorLines(const PriceListImport &import);
};

} // namespace velmora
