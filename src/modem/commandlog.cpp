#include "commandlog.h"

namespace kalawa {

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The backslash is doubled first, so a literal backslash followed by n in the text stays
        // distinct from an escaped line feed.
        if (u == u'\\')
            line += QStringLiteral("\\\\");
        else if (u == u'\r')
            line += QStringLiteral("\\r");
        else if (u == u'\n')
            line += QStringLiteral("\\n");
        else if (u == u'\t')
            line += QStringLiteral("\\t");
        // C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            line += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            line += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

} // namespace kalawa
