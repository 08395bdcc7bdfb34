#pragma once

#include "db/connection.h"
#include "ledger/daysummary.h"

#include <QDate>

namespace kalawa::test {

// The day summary's rows that hold anything, their slots added up, in key order.
inline QList<QVariantList> summaryRows(Connection &c)
{
    return c
        .select("SELECT tanggal,jenis,kode,CAST(SUM(baris) AS SIGNED),CAST(SUM(nota) AS SIGNED),SUM(qty),SUM(nilai),"
                "CAST(SUM(dc) AS SIGNED),SUM(nilaidc),CAST(SUM(da) AS SIGNED),SUM(nilaida),CAST(SUM(sukses) AS SIGNED),"
                "CAST(SUM(gagal) AS SIGNED),MIN(versipola) FROM ringkasan GROUP BY tanggal,jenis,kode HAVING "
                "SUM(baris)<>0 OR SUM(nota)<>0 OR SUM(qty)<>0 OR SUM(nilai)<>0 OR SUM(dc)<>0 OR SUM(nilaidc)<>0 OR "
                "SUM(da)<>0 OR SUM(nilaida)<>0 OR SUM(sukses)<>0 OR SUM(gagal)<>0 ORDER BY tanggal,jenis,kode")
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
