/*
 * Login edits hold at most 10 characters, and each user edit is rewritten into upper case without
 * apostrophes. Optional date boxes let Tab leave while they show their no-date text.
 */
#include "console/accounts/ui/Controles.h"
#include <QLineEdit>

namespace orv {

void filtroLogin(QLineEdit *e)
{
    e->setMaxLength(10);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        QString s = t.toUpper();
        s.remove(QLatin1Char('\''));
        if (s != t) {
            const int pos = e->cursorPosition();
            e->setText(s);
            // Removing apostrophes shortens the text, so the cursor is clamped to the new length.
            e->setCursorPosition(qMin(pos, int(s.size())));
        }
    });
}

bool FechaOpcional::focusNextPrevChild(bool next)
{
    if (!specialValueText().isEmpty() && date() == minimumDate())
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

} // namespace orv
