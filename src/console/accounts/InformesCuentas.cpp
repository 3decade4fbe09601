/*
 * Produces the accounts page's two printed documents through the report layer. The account card
 * opens its template, optionally translates the template's own texts, and fills named items from a
 * DatosCarnet. The labels read every non-code account in login order, keep the rows of the chosen
 * login range, and bind each label field to a column of that row set.
 */
#include "console/accounts/InformesCuentas.h"
#include "console/accounts/CuentasLogica.h"
#include "shared/report/RowSet.h"
#include <QSqlRecord>   // before Database.h, which uses it
#include "shared/db/Database.h"

namespace orv {

report::Document carnetCuenta(const DatosCarnet &d, const QLocale &loc, const Translator *textos)
{
    // The texts are translated before the template is moved into the Report, so the rendered card
    // carries the translated strings.
    report::Template plantilla = report::openTemplate(PlantillaCarnet).tpl;
    if (textos)
        report::translateTexts(plantilla, *textos, QStringLiteral("Plantilla."));
    report::Report r(std::move(plantilla));
    r.setLocale(loc);
    r.setText(u"ppLogin", d.login);
    r.setText(u"ppPassword", d.password);
    r.setText(u"ppName", d.nombre);
    r.setText(u"ppAddress", d.direccion);
    // The start date is formatted with the caller's locale in its short format, not in the
    // application's default format.
    r.setText(u"ppStart", loc.toString(d.alta, QLocale::ShortFormat));
    // The photo is set only when the trimmed path is not blank, so a card with no photo keeps the
    // template's own image item.
    if (!d.foto.trimmed().isEmpty())
        r.setImageFile(u"photo", d.foto.trimmed());
    return r.render();
}

QStringList nombresCarnet()
{
    // These are the same item names that carnetCuenta fills with setText. The photo item is not
    // among them.
    return {QStringLiteral("ppLogin"), QStringLiteral("ppPassword"), QStringLiteral("ppName"), QStringLiteral("ppAddress"),
            QStringLiteral("ppStart")};
}

namespace {
// Columnas and Etiquetas pair by index: label field Etiquetas[i] is bound to column Columnas[i].
// Both hold eight entries, matching the eight columns that etiquetas selects.
const char *const Columnas[] = {"Login", "Pass", "Nombre", "Dir", "Localidad", "Provincia", "CP", "DNI"};
const char *const Etiquetas[] = {"ppLogin", "ppPass", "ppName", "ppAddress", "ppCity", "ppState", "ppZip", "ppIdentity"};
} // namespace

QStringList nombresEtiquetas()
{
    return {QStringLiteral("ppLogin"), QStringLiteral("ppPass"), QStringLiteral("ppName"), QStringLiteral("ppAddress"),
            QStringLiteral("ppCity"), QStringLiteral("ppZip"), QStringLiteral("ppState"), QStringLiteral("ppIdentity")};
}

QStringList loginsEtiquetas(Database &db)
{
    // The filter and order match those in etiquetas. The dialog's lists therefore hold the same
    // logins in the same order as the rows that rangoEtiquetas indexes.
    Query q = db.query(QStringLiteral("SELECT login FROM cuentas WHERE tipo <> '9' ORDER BY login"));
    q.exec();
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

report::Document etiquetas(Database &db, const QString &desde, const QString &hasta)
{
    Query q = db.query(QStringLiteral("SELECT login, pass, nombre, dir, localidad, provincia, cp, dni FROM cuentas "
                                      "WHERE tipo <> '9' ORDER BY login"));
    q.exec();
    std::vector<QVariantList> filas;
    QStringList logins;
    while (q.next()) {
        QVariantList f;
        for (int i = 0; i < 8; ++i)
            f << q.value(i).toString();
        logins << f.first().toString();
        filas.push_back(std::move(f));
    }
    std::vector<QVariantList> rango;
    // The pair holds the first and last indices, both inclusive, as the +1 shows. When no range is
    // found, rango stays empty and the template still renders, with no labels.
    if (const auto r = rangoEtiquetas(logins, desde, hasta))
        rango.assign(filas.begin() + r->first, filas.begin() + r->second + 1);
    QStringList campos;
    for (const char *c : Columnas)
        campos << QString::fromLatin1(c);
    report::Report rep(report::openTemplate(PlantillaEtiquetas).tpl);
    rep.setRows(report::RowSet::fromRows(campos, std::move(rango)));
    for (int i = 0; i < 8; ++i)
        rep.bindField(QString::fromLatin1(Etiquetas[i]), campos.at(i));
    return rep.render();
}

} // namespace orv
