#pragma once

#include <QTranslator>

namespace kalawa {

// The texts that Qt itself shows (the standard buttons of questions, the
// file and print dialogs, the edit menus of fields) in Indonesian, as the
// program's own texts are. Debian ships no Indonesian translation of Qt, so
// the program carries the texts it shows.
class IndonesianQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs the texts above and makes Indonesian the default locale (the
// calendar's month and day names), once at start.
void useIndonesianTexts();

} // namespace kalawa
