// libFuzzer target: any text the modem could answer to AT+CMGL=4 goes through
// the listing decoder without reading outside it and without a sanitizer report.

#include "modem/smspdu.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray listing(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<kalawa::ReceivedSms> entries = kalawa::decodeSmsList(listing);
    for (const kalawa::ReceivedSms &entry : entries) {
        // Every entry names a memory index the worker can delete, and its text
        // can go into a quoted column value.
        if (entry.index.isEmpty() || entry.text.contains(u'"') || entry.text.contains(u'\''))
            __builtin_trap();
    }
    return 0;
}
