// The cut-text checker the window tours rely on: it must name what a user sees cut and stay quiet
// on a window laid out by its layouts.
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "common/Recortes.h"
#include "platform/ui/TitulosVentana.h"

class TstRecortes : public QObject {
    Q_OBJECT
private slots:
    void laidOutWindowIsClean()
    {
        QDialog d;
        d.setWindowTitle(QStringLiteral("Datos"));
        auto *l = new QVBoxLayout(&d);
        auto *g = new QGroupBox(QStringLiteral("Un grupo con título"), &d);
        auto *gl = new QHBoxLayout(g);
        gl->addWidget(new QLabel(QStringLiteral("Una etiqueta bastante larga"), g));
        gl->addWidget(new QPushButton(QStringLiteral("&Aceptar y cerrar"), g));
        l->addWidget(g);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.resize(d.sizeHint().width() + 200, d.sizeHint().height());
        QCOMPARE(orvtest::textosRecortados(&d), QStringList());
    }

    // A program whose display name is its own name ("TPV") still has it after every title, and
    // the title measured is that one.
    void titleWithTheProgramsName()
    {
        const QString nombre = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("TPV"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("TPV"));
        QDialog d;
        d.setWindowTitle(QStringLiteral("Turno de caja"));
        QCOMPARE(orv::tituloMostrado(&d), QStringLiteral("Turno de caja \u2014 TPV"));
        d.setWindowTitle(QStringLiteral("Configuración de TPV"));
        QCOMPARE(orv::tituloMostrado(&d), QStringLiteral("Configuración de TPV"));
        QCoreApplication::setApplicationName(nombre);
        QGuiApplication::setApplicationDisplayName(QString());
    }

    void cutThingsAreNamed()
    {
        QWidget w;
        w.setWindowTitle(QStringLiteral("Un título de ventana que no cabe en su ancho"));
        w.resize(200, 200);
        auto *label = new QLabel(QStringLiteral("Una etiqueta bastante larga que no cabe"), &w);
        label->setGeometry(0, 0, 40, 20);
        auto *boton = new QPushButton(QStringLiteral("Cerrar"), &w);
        boton->setObjectName(QStringLiteral("fuera"));
        boton->setGeometry(150, 150, 100, 30);   // past the right edge
        auto *bar = new QToolBar(&w);
        for (int i = 0; i < 9; ++i)
            bar->addAction(QStringLiteral("Acción %1").arg(i));
        bar->setGeometry(0, 40, 120, 30);
        auto *vista = new QTableView(&w);
        auto *m = new QStandardItemModel(1, 2, vista);
        m->setHorizontalHeaderLabels({QStringLiteral("Fecha de alta"), QStringLiteral("Tipo")});
        vista->setModel(m);
        vista->horizontalHeader()->resizeSection(0, 20);
        vista->setGeometry(0, 80, 190, 60);
        // A short text is whole in a button narrower than the style's least button width; a
        // long one is cut.
        auto *puntos = new QPushButton(QStringLiteral("..."), &w);
        puntos->setObjectName(QStringLiteral("puntos"));
        puntos->setGeometry(0, 150, 32, 24);
        auto *corto = new QPushButton(QStringLiteral("Restaurar valores"), &w);
        corto->setObjectName(QStringLiteral("corto"));
        corto->setGeometry(40, 150, 60, 24);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString all = orvtest::textosRecortados(&w).join(QLatin1Char('\n'));
        for (const char *expected : {"window title", "QLabel 'Una etiqueta", "QPushButton#fuera: reaches past",
                                     "hides actions behind its overflow", "column 0 'Fecha de alta'", "QPushButton#corto 'Restaurar valores'"})
            QVERIFY2(all.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral(" not in:\n") + all));
        QVERIFY2(!all.contains(QLatin1String("#puntos")), qPrintable(all));
    }

    // A list whose last column stretches still shows its other columns at their set widths; the
    // last one is cut only when what is left for it is narrower than its title.
    void columnsOfAListWhoseLastColumnStretches()
    {
        QWidget w;
        w.resize(400, 200);
        auto *lista = new QTreeWidget(&w);
        lista->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Número de copias"), QStringLiteral("Precio de venta al público")});
        QVERIFY(lista->header()->stretchLastSection());
        lista->setColumnWidth(0, 80);
        lista->setColumnWidth(1, 40);
        lista->setGeometry(0, 0, 400, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString all = orvtest::textosRecortados(&w).join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("column 1 'Número de copias'")), qPrintable(all));
        QVERIFY2(!all.contains(QLatin1String("column 0")) && !all.contains(QLatin1String("column 2")), qPrintable(all));

        lista->setColumnWidth(1, 200);
        lista->setColumnWidth(0, 150);   // leaves the stretching column less than its title
        all = orvtest::textosRecortados(&w).join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("column 2 'Precio de venta al público'")), qPrintable(all));
        QVERIFY2(!all.contains(QLatin1String("column 1")), qPrintable(all));
    }

    void spanishTextsInAnEnglishWindow()
    {
        QDialog d;
        d.setWindowTitle(QStringLiteral("Accounts"));
        auto *l = new QVBoxLayout(&d);
        l->addWidget(new QLabel(QStringLiteral("Login:"), &d));
        l->addWidget(new QLabel(QStringLiteral("Número de ticket"), &d));
        l->addWidget(new QPushButton(QStringLiteral("&Cancelar"), &d));
        l->addWidget(new QLabel(QStringLiteral("Cliente: José"), &d));   // typed data
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QStringList found = orvtest::textosQueParecenEspanol(&d, {QStringLiteral("José")});
        QCOMPARE(found.size(), 2);
        QVERIFY(found.join(QLatin1Char('\n')).contains(QStringLiteral("Número de ticket")));
        QVERIFY(found.join(QLatin1Char('\n')).contains(QStringLiteral("Cancelar")));
    }
};

QTEST_MAIN(TstRecortes)
#include "tst_recortes.moc"
