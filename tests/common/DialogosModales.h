#pragma once
// Header-only: answers the modal dialogs a window opens, as the operator would. Each dialog shown
// modally from the moment this exists is handed to the current answer once the dialog's own event
// loop runs; a dialog the answer leaves open (or every one, with no answer) is rejected, so a
// failed check inside the answer never leaves the test waiting on a dialog. (A window under test
// that is itself a modal dialog is shown before this is made.)
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace orvtest {

class DialogosModales : public QObject {
public:
    DialogosModales() { qApp->installEventFilter(this); }
    ~DialogosModales() override { qApp->removeEventFilter(this); }

    std::function<void(QDialog &)> respuesta;
    int vistos = 0;   // modal dialogs shown so far

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *d = e->type() == QEvent::Show ? qobject_cast<QDialog *>(o) : nullptr;
        if (d && d->isModal()) {
            ++vistos;
            QTimer::singleShot(0, this, [this, p = QPointer<QDialog>(d)] {
                if (p && p->isVisible() && respuesta)
                    respuesta(*p);
                if (p && p->isVisible())
                    p->reject();
            });
        }
        return false;
    }
};

// In a file dialog the program opened: the file's path typed as its name and Open pressed.
inline void elegirFichero(QWidget *d, const QString &ruta)
{
    auto *f = qobject_cast<QFileDialog *>(d);
    QVERIFY2(f, qPrintable(QStringLiteral("a file dialog was expected, not ")
                           + QString::fromLatin1(d ? d->metaObject()->className() : "nothing")));
    auto *nombre = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nombre);
    nombre->setText(ruta);
    auto *botones = f->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QPushButton *abrir = botones ? botones->button(QDialogButtonBox::Open) : nullptr;
    QVERIFY(abrir);
    QTest::mouseClick(abrir, Qt::LeftButton);
    QVERIFY2(!f->isVisible(), qPrintable(QStringLiteral("the file dialog did not take ") + ruta));
}

} // namespace orvtest
