/*
 * Factory helpers that create each control as a child of the given parent, which then owns it, and
 * set the object name other code finds it by. Date edits show dd/MM/yyyy with a calendar popup.
 * Tool buttons are flat until hovered.
 */
#pragma once
// The named controls the listings window is built of.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace orv::reports::controles {

inline QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

inline QComboBox *comboBox(const QString &name, QWidget *parent, const QStringList &items = {})
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

inline QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

inline QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace orv::reports::controles
