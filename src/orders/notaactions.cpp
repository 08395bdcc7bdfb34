#include "notaactions.h"

#include "ledger/ordertable.h"
#include "widgets/messages.h"

namespace kalawa {

bool settleCurrentNota(QWidget *tab, const QString &nota, const QString &status, const QString &question,
    const std::function<QString()> &settle)
{
    if (isSettled(status)) {
        Messages::information(tab, QStringLiteral("Sudah Lunas sebelumnya !"));
        return false;
    }
    if (!Messages::question(tab, question))
        return false;
    // Settled or deleted meanwhile: the stored state decides.
    if (const QString refused = settle(); !refused.isEmpty()) {
        Messages::information(tab, refused);
        return true;
    }
    Messages::information(tab, QStringLiteral("NOTA ") + nota + QStringLiteral(" BERHASIL DI LUNASKAN"));
    return true;
}

bool approveCurrentNota(QWidget *tab, const QString &nota, bool approvedBefore, const QString &about,
    const std::function<QString()> &refusal, const std::function<QString()> &approve)
{
    if (const QString refused = refusal(); !refused.isEmpty()) {
        Messages::information(tab, refused);
        return true;
    }
    const QString again = approvedBefore ? QStringLiteral(" Ulang (akan sms ulang),") : QString();
    if (!Messages::question(tab, QStringLiteral("Yakin Approval") + again + QStringLiteral(" Nota ") + nota + about))
        return false;
    // The nota may have changed meanwhile: the stored state decides.
    if (const QString refused = approve(); !refused.isEmpty()) {
        Messages::information(tab, refused);
        return true;
    }
    Messages::information(tab, QStringLiteral("Approval Nota ") + nota + QStringLiteral(" BERHASIL"));
    return true;
}

} // namespace kalawa
