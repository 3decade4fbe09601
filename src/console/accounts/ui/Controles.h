#pragma once
// Small builders shared by the account windows: controls created with the name the language
// files address them by, and the login and password edits' filter.
#include <QDateEdit>
#include <QLabel>
#include <QString>

class QLineEdit;

namespace orv {

template <class W>
W *nuevo(QWidget *p, const char *name)
{
    auto *w = new W(p);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A form row's label with a name, so the window's language file can give it its text.
inline QLabel *rotulo(QWidget *ventana, const char *nombre, const QString &texto)
{
    auto *l = new QLabel(texto, ventana);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

// A date box whose least date stands for "no date" (shown as its special text, an empty box): Tab
// leaves it as it leaves any box, where a plain date box keeps the Tab inside that text.
class FechaOpcional : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override;
};

// Login and password edits: upper case, no apostrophe, at most 10 characters.
void filtroLogin(QLineEdit *e);

} // namespace orv
