// The window side of the language files: putting a window's texts on its controls.
#include "platform/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace orv {

namespace {

// Each kind of control is tested in this order and the first match takes the text. A QMenu is
// handled before the generic branches even though it is a widget, and a dock widget's caption is
// its window title. An object matching nothing is left unchanged.
void setCaption(QObject *obj, const QString &text)
{
    if (auto *b = qobject_cast<QAbstractButton *>(obj)) {
        b->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(obj)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(obj)) {
        g->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(obj)) {
        a->setText(text);
    } else if (auto *m = qobject_cast<QMenu *>(obj)) {
        m->setTitle(text);
    } else if (auto *d = qobject_cast<QDockWidget *>(obj)) {
        d->setWindowTitle(text);
    } else if (obj->metaObject()->indexOfProperty("caption") >= 0) {
        obj->setProperty("caption", text);   // a control of ours that names its caption so
    } else if (auto *w = qobject_cast<QWidget *>(obj)) {
        // A page of a tab widget: its caption is the tab's text.
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        // A tab widget holds its pages in an inner QStackedWidget, so a page's parent is the stack
        // and the stack's parent is the QTabWidget. A widget placed any other way gets nothing.
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            tabs->setTabText(tabs->indexOf(w), text);
    }
}

// A hint becomes the tooltip of an action or a widget; other objects ignore it.
void setHint(QObject *obj, const QString &text)
{
    if (auto *a = qobject_cast<QAction *>(obj))
        a->setToolTip(text);
    else if (auto *w = qobject_cast<QWidget *>(obj))
        w->setToolTip(text);
}

// An empty combo box or list is filled with the items; a filled one keeps its row count and only
// relabels rows, up to the shorter length. For example, 3 rows and 5 items relabel rows 0–2 and
// drop items 3–4.
void setItems(QObject *obj, const QStringList &items)
{
    if (auto *c = qobject_cast<QComboBox *>(obj)) {
        if (c->count() == 0)
            c->addItems(items);
        for (int i = 0; i < c->count() && i < items.size(); ++i)
            c->setItemText(i, items[i]);
    } else if (auto *l = qobject_cast<QListWidget *>(obj)) {
        if (l->count() == 0)
            l->addItems(items);
        for (int i = 0; i < l->count() && i < items.size(); ++i)
            l->item(i)->setText(items[i]);
    }
}

void setLines(QObject *obj, const QStringList &lines)
{
    // The lines are joined with newlines into one text, set as plain text on editors.
    const QString text = lines.join(u'\n');
    if (auto *l = qobject_cast<QLabel *>(obj))
        l->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(obj))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(obj))
        t->setPlainText(text);
}

} // namespace

// The object name is the key that apply() looks up in the language file.
QLabel *namedLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void Translator::apply(QWidget *window) const
{
    // Does nothing for a null window or when no language sections are loaded.
    if (!window || sections_.isEmpty())
        return;

    // The window by its own name, or by the form name the file was loaded for.
    for (const QString &name : {window->objectName(), formName_}) {
        if (name.isEmpty())
            continue;
        const QString title = lookup(QStringLiteral("Captions"), name + QStringLiteral(".Caption"));
        if (!title.isEmpty())
            window->setWindowTitle(title);
        const QString hint = lookup(QStringLiteral("Hints"), name + QStringLiteral(".Hint"));
        if (!hint.isEmpty())
            window->setToolTip(hint);
        // The lookup stops at the first name that gives a title or a hint, so the form name is
        // used only when the window's own name finds neither.
        if (!title.isEmpty() || !hint.isEmpty())
            break;
    }

    // findChildren searches recursively, so nested controls and actions are included.
    const QList<QObject *> children = window->findChildren<QObject *>();
    for (QObject *obj : children) {
        // Each named object is looked up under four keys (.Caption, .Hint, .Items, .Lines); an
        // empty result leaves that part of the control unchanged.
        const QString name = obj->objectName();
        if (name.isEmpty())
            continue;
        const QString caption = lookup(QStringLiteral("Captions"), name + QStringLiteral(".Caption"));
        if (!caption.isEmpty())
            setCaption(obj, caption);
        const QString hint = lookup(QStringLiteral("Hints"), name + QStringLiteral(".Hint"));
        if (!hint.isEmpty())
            setHint(obj, hint);
        const QStringList list = items(name + QStringLiteral(".Items"));
        if (!list.isEmpty())
            setItems(obj, list);
        const QStringList lines = items(name + QStringLiteral(".Lines"));
        if (!lines.isEmpty())
            setLines(obj, lines);
    }
}

} // namespace orv
