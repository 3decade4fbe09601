#pragma once
// A form row's label with a name, so the window's language file can give it its text.
#include <QLabel>
#include <QString>

namespace orv {

inline QLabel *rotulo(QWidget *ventana, const char *nombre, const QString &texto)
{
    auto *l = new QLabel(texto, ventana);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

} // namespace orv
