#include "notaactions.h"

#include "orders/notatable.h"
#include "widgets/messages.h"

namespace kalawa {

bool settleCurrentNota(QWidget *tab, const QString &nota, const QString &status, const QString &question,
    const std::function<void()> &settle)
{
    if (isSettled(status)) {
        Messages::information(tab, QStringLiteral("Sudah Lunas sebelumnya !"));
        return false;
    }
    if (!Messages::question(tab, question))
        return false;
    settle();
    Messages::information(tab, QStringLiteral("NOTA ") + nota + QStringLiteral(" BERHASIL DI LUNASKAN"));
    return true;
}

bool approveCurrentNota(QWidget *tab, const QString &nota, bool approvedBefore, const QString &about,
    const std::function<bool()> &needsSettlement, const std::function<bool()> &approve)
{
    const QString settleFirst = QStringLiteral("Mohon lakukan pelunasan dahulu untuk nota : ") + nota;
    if (needsSettlement()) {
        Messages::information(tab, settleFirst);
        return true;
    }
    const QString again = approvedBefore ? QStringLiteral(" Ulang (akan sms ulang),") : QString();
    if (!Messages::question(tab, QStringLiteral("Yakin Approval") + again + QStringLiteral(" Nota ") + nota + about))
        return false;
    // Settlement may have been withdrawn meanwhile: the stored state decides.
    if (!approve()) {
        Messages::information(tab, settleFirst);
        return true;
    }
    Messages::information(tab, QStringLiteral("Approval Nota ") + nota + QStringLiteral(" BERHASIL"));
    return true;
}

} // namespace kalawa
