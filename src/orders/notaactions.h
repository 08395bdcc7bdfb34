#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kalawa {

// "set LUNAS" and "Approval" of the sales and deposit lists, on the current
// nota; each returns true when the list is to be searched again.

// status: the row's statusbayar; question: the whole Yes/No question; settle
// is the core's, returning why nothing was settled, empty when it was.
bool settleCurrentNota(QWidget *tab, const QString &nota, const QString &status, const QString &question,
    const std::function<QString()> &settle);

// approvedBefore: the row carries an approval already ("Ulang"); about: the
// end of the question after the nota. refusal and approve are the core's:
// each returns why the nota cannot be approved, empty when it can (approve
// has then approved it).
bool approveCurrentNota(QWidget *tab, const QString &nota, bool approvedBefore, const QString &about,
    const std::function<QString()> &refusal, const std::function<QString()> &approve);

} // namespace kalawa
