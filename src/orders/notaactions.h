#pragma once

#include <QString>

#include <functional>

namespace kalawa {

class Connection;
class ListTab;

// "set LUNAS", "Approval" and "Hapus" of the sales and deposit lists, on the
// current nota. The questions are asked here; the ledger's work runs on the
// window's background connection (ListTab::runRowWork), and the list is
// searched again once it has changed anything. Each core function returns
// why nothing was done, empty when it was done.

// status: the row's statusbayar; question: the whole Yes/No question.
void settleCurrentNota(ListTab *tab, const QString &nota, const QString &status, const QString &question,
    std::function<QString(Connection &)> settle);

// approvedBefore: the row carries an approval already ("Ulang"); about: the
// end of the question after the nota. refusal tells why the nota cannot be
// approved; approve approves it unless it has become so meanwhile.
void approveCurrentNota(ListTab *tab, const QString &nota, bool approvedBefore, const QString &about,
    std::function<QString(Connection &)> refusal, std::function<QString(Connection &)> approve);

// approvedBefore: the row carries an approval, which no delete passes;
// approvedText: what the user reads then. remove returns false when the nota
// was approved meanwhile and nothing was deleted.
void deleteCurrentNota(ListTab *tab, const QString &nota, bool approvedBefore, const QString &approvedText,
    std::function<bool(Connection &)> remove);

} // namespace kalawa
