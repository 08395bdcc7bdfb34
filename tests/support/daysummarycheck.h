#pragma once

#include "db/connection.h"
#include "ledger/daysummary.h"

#include <QDate>

namespace kalawa::test {

// The day summary's rows that hold anything, in key order.
inline QList<QVariantList> summaryRows(Connection &c)
{
    return c
        .select("SELECT tanggal,jenis,kode,baris,nota,qty,nilai,dc,nilaidc,da,nilaida,sukses,gagal,versipola FROM "
                "ringkasan WHERE baris<>0 OR nota<>0 OR qty<>0 OR nilai<>0 OR dc<>0 OR nilaidc<>0 OR da<>0 OR "
                "nilaida<>0 OR sukses<>0 OR gagal<>0 ORDER BY tanggal,jenis,kode")
        .rows();
}

// The same rows summed again from the orders, as a database that kept no summary gets them.
inline QList<QVariantList> summedAgain(Connection &c)
{
    c.exec(QStringLiteral("DELETE FROM ringkasan"));
    refreshDaySummary(c, QDate(2000, 1, 1), QDate::currentDate().addYears(1));
    return summaryRows(c);
}

} // namespace kalawa::test
