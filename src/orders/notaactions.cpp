/*
 * Runs the settle, approve and delete actions of a list tab on one nota, with the questions on the
 * UI thread and the ledger work on the tab's background connection. Each action first checks what
 * the list row already shows, then asks, then runs the work through runRowWork, and shows either
 * the refusal the work returns or the success message. Approval runs in two rounds: a background
 * check for a refusal, then the question, then a second background run that approves.
 */
#include "notaactions.h"

#include "ledger/ordertable.h"
#include "widgets/listtab.h"
#include "widgets/messages.h"

namespace kalawa {

void settleCurrentNota(ListTab *tab, const QString &nota, const QString &status, const QString &question,
    std::function<QString(Connection &)> settle)
{
    // A nota the row already shows as settled is refused locally, before any question or server
    // work.
    if (isSettled(status)) {
        Messages::information(tab, QStringLiteral("Sudah Lunas sebelumnya !"));
        return;
    }
    if (!Messages::question(tab, question))
        return;
    // An empty result means the nota was settled; any other text is the reason the work gives.
    tab->runRowWork<QString>(std::move(settle), [tab, nota](const QString &refused) {
        // Settled or deleted meanwhile: the stored state decides.
        Messages::information(tab,
            refused.isEmpty() ? QStringLiteral("NOTA ") + nota + QStringLiteral(" BERHASIL DI LUNASKAN") : refused);
        return true;
    });
}

void approveCurrentNota(ListTab *tab, const QString &nota, bool approvedBefore, const QString &about,
    std::function<QString(Connection &)> refusal, std::function<QString(Connection &)> approve)
{
    tab->runRowWork<QString>(
        std::move(refusal), [tab, nota, approvedBefore, about, approve = std::move(approve)](const QString &refused) {
            if (!refused.isEmpty()) {
                Messages::information(tab, refused);
                return true;
            }
            // With approvedBefore, nota "0012" and about " ?", the question reads "Yakin Approval
            // Ulang (akan sms ulang), Nota 0012 ?".
            const QString again = approvedBefore ? QStringLiteral(" Ulang (akan sms ulang),") : QString();
            if (!Messages::question(
                    tab, QStringLiteral("Yakin Approval") + again + QStringLiteral(" Nota ") + nota + about))
                return false;
            tab->runRowWork<QString>(approve, [tab, nota](const QString &refusedNow) {
                // The nota may have changed meanwhile: the stored state decides.
                Messages::information(tab,
                    refusedNow.isEmpty() ? QStringLiteral("Approval Nota ") + nota + QStringLiteral(" BERHASIL")
                                         : refusedNow);
                return true;
            });
            // This callback returns false both when the user declines and after handing over to
            // the second run, whose callback returns true.
            return false;
        });
}

void deleteCurrentNota(ListTab *tab, const QString &nota, bool approvedBefore, const QString &approvedText,
    std::function<bool(Connection &)> remove)
{
    // A row already showing an approval is refused locally; remove checks again on the server for
    // approvals made in the meantime.
    if (approvedBefore) {
        Messages::information(tab, approvedText);
        return;
    }
    if (!Messages::question(tab, QStringLiteral("Yakin Menghapus nota ") + nota + QStringLiteral(" ?")))
        return;
    tab->runRowWork<bool>(std::move(remove), [tab, approvedText](bool deleted) {
        // Approved meanwhile on another workstation: the stored state decides.
        Messages::information(tab, deleted ? QStringLiteral("Data Terhapus") : approvedText);
        return true;
    });
}

} // namespace kalawa
