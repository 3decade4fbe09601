#pragma once
// Texts typed by an operator or sent by a station must never reach a printer or a display as a
// control sequence (a drawer kick, a cut, a reset). Editors refuse control characters; what is
// printed or shown drops any that are already stored.
#include <QString>
#include <QValidator>

class QLineEdit;

namespace orv {

// A control character: C0 (line breaks and tabs included), DEL and C1.
bool esControl(QChar c);
// The text without its control characters; conSaltos keeps line feeds and tabs (a memo's layout).
QString sinControles(const QString &texto, bool conSaltos = false);

// Refuses any text that holds a control character: typed, pasted or set by a program.
class ValidadorSinControles : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Installs the validator on an edit that has none (window side, in orv_platform_ui).
void rechazarControles(QLineEdit *edit);

} // namespace orv
